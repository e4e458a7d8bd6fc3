#include "app/commands.h"
#include "app/scene.h"
#include "persist/utf8.h"
#include "platform/x11/x11_resources.h"
#include "platform/x11/x11_shell.h"
#include "resources/resource_ids.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <string>

namespace {

GtkWidget* trayMenu = nullptr;
// The menu's entries in the order buildTrayMenu lists them; separators included.
GtkWidget* menuEntries[MENU_ITEM_COUNT] = {};

// The command is read when it is chosen, so a label and its id always agree.
void onMenuEntry(GtkMenuItem*, gpointer position) {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(*shell.scene, items);
    dispatchCommand(*shell.scene, items[GPOINTER_TO_INT(position)].id);
    refreshTrayMenu();
}

// A menu the toolkit shows holds the keyboard, so the Esc grab does not see the key there.
gboolean onMenuKey(GtkWidget*, GdkEventKey* key, gpointer) {
    const auto held = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    if (key->keyval != GDK_KEY_Escape || (key->state & held) != 0) {
        return FALSE;
    }
    takeEscape();
    return TRUE;
}

// A marked item is a check item, drawn as a radio item for a choice of a group; its mark is
// set as the menu is refreshed.
GtkWidget* newEntry(const MenuItem& item) {
    const std::string label = toUtf8(item.label);
    if (item.mark == MenuMark::Plain) {
        return gtk_menu_item_new_with_label(label.c_str());
    }
    GtkWidget* entry = gtk_check_menu_item_new_with_label(label.c_str());
    gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(entry), item.mark == MenuMark::Radio);
    return entry;
}

// Shown where the toolkit draws the menu itself (the fallback icon's): the marks are read
// again, as the entry that starts the program may have changed meanwhile.
void onMenuShow(GtkWidget*, gpointer) {
    refreshTrayMenu();
}

GtkWidget* buildMenu() {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(*shell.scene, items);
    GtkWidget* menu = gtk_menu_new();
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
        GtkWidget* entry = nullptr;
        if (items[i].id == 0) {
            entry = gtk_separator_menu_item_new();
        } else {
            entry = newEntry(items[i]);
            g_signal_connect(entry, "activate", G_CALLBACK(onMenuEntry), GINT_TO_POINTER(i));
        }
        menuEntries[i] = entry;
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    }
    g_signal_connect(menu, "key-press-event", G_CALLBACK(onMenuKey), nullptr);
    g_signal_connect(menu, "show", G_CALLBACK(onMenuShow), nullptr);
    gtk_widget_show_all(menu);
    return menu;
}

// The icon as a file the tray host can load, written from the program's own resources into
// the user's private folder; the installed icon's name when it could not be written.
std::string trayIconName(const std::string& folder) {
    const std::span<const uint8_t> icon = embeddedResource(LARGE_ICON_ID);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool decoded = gdk_pixbuf_loader_write(loader, icon.data(), icon.size(), nullptr) &&
                         gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::string name = folder + "/klotterin.png";
    if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, name.c_str(), "png", nullptr, nullptr)) {
        name = "klotterin";
    }
    g_object_unref(loader);
    return name;
}

}  // namespace

void addTrayIcon(const std::string& privateFolder) {
    // A file, not a name in an icon theme path: libayatana-appindicator 0.5.92 reads past the
    // end of the theme's search path when it falls back to the XEmbed icon with one set, as
    // it does while a tray host restarts.
    AppIndicator* indicator = app_indicator_new("klotterin", trayIconName(privateFolder).c_str(),
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_title(indicator, "Klotterin");
    trayMenu = buildMenu();
    app_indicator_set_menu(indicator, GTK_MENU(trayMenu));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void refreshTrayMenu() {
    if (trayMenu == nullptr) {
        return;
    }
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(*shell.scene, items);
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
        if (items[i].id == 0) {
            continue;
        }
        GtkWidget* entry = menuEntries[i];
        gtk_menu_item_set_label(GTK_MENU_ITEM(entry), toUtf8(items[i].label).c_str());
        // Setting a mark activates the item, which must not choose it.
        if (GTK_IS_CHECK_MENU_ITEM(entry)) {
            g_signal_handlers_block_by_func(entry, reinterpret_cast<gpointer>(onMenuEntry),
                                            GINT_TO_POINTER(i));
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry), items[i].checked);
            g_signal_handlers_unblock_by_func(entry, reinterpret_cast<gpointer>(onMenuEntry),
                                              GINT_TO_POINTER(i));
        }
    }
}

void closeTrayMenu() {
    if (trayMenu != nullptr) {
        gtk_menu_popdown(GTK_MENU(trayMenu));
    }
}
