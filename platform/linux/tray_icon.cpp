#include "platform/linux/tray_icon.h"

#include "app/scene.h"
#include "persist/utf8.h"
#include "platform/linux/program_icon.h"
#include "platform/linux/tray_indicator.h"
#include "platform/linux/user_data_folder.h"

#include <libayatana-appindicator/app-indicator.h>
#include <libdbusmenu-glib/server.h>

#include <optional>
#include <string>
#include <utility>

namespace {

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

// The icon's name in the hicolor theme. Tray hosts look names up in the icon themes (swaybar
// shows a file path as a missing icon): where no installed copy has the name (a build run
// where it was built), the program's own icon is written under the user's data folder, which
// every theme lookup reads, once.
std::string trayIconName() {
    const std::string name = "klotterin";
    GtkIconTheme* theme = gtk_icon_theme_get_default();
    if (gtk_icon_theme_has_icon(theme, name.c_str())) {
        return name;
    }
    const std::optional<std::string> data = userDataFolder();
    if (data && writeProgramIcon(*data + "/icons/hicolor/256x256/apps/" + name + ".png")) {
        gtk_icon_theme_rescan_if_needed(theme);
    }
    return name;
}

}  // namespace

TrayIcon::TrayIcon(Scene& scene, std::function<void()> onEscape, std::function<void()> onHostMenu)
    : scene_(scene), onEscape_(std::move(onEscape)), onHostMenu_(std::move(onHostMenu)) {}

gboolean TrayIcon::onHostShowing(DbusmenuMenuitem*, gpointer tray) {
    static_cast<TrayIcon*>(tray)->onHostMenu_();
    return FALSE;
}

void TrayIcon::onEntry(GtkMenuItem*, gpointer entry) {
    const Entry& chosen = *static_cast<Entry*>(entry);
    TrayIcon& tray = *chosen.tray;
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(tray.scene_, items);
    dispatchCommand(tray.scene_, items[chosen.position].id);
    tray.refresh();
}

gboolean TrayIcon::onKey(GtkWidget*, GdkEventKey* key, gpointer tray) {
    const auto modifiers = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK;
    if (key->keyval != GDK_KEY_Escape || (key->state & modifiers) != 0) {
        return FALSE;
    }
    static_cast<TrayIcon*>(tray)->onEscape_();
    return TRUE;
}

// Shown where the toolkit draws the menu itself (the fallback icon's): the marks are read
// again, as the entry that starts the program may have changed meanwhile.
void TrayIcon::onShow(GtkWidget*, gpointer tray) {
    static_cast<TrayIcon*>(tray)->refresh();
}

GtkWidget* TrayIcon::buildMenu() {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(scene_, items);
    GtkWidget* menu = gtk_menu_new();
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
        Entry& entry = entries_[i];
        entry = {this, i, nullptr};
        if (items[i].id == 0) {
            entry.widget = gtk_separator_menu_item_new();
        } else {
            entry.widget = newEntry(items[i]);
            g_signal_connect(entry.widget, "activate", G_CALLBACK(onEntry), &entry);
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry.widget);
    }
    g_signal_connect(menu, "key-press-event", G_CALLBACK(onKey), this);
    g_signal_connect(menu, "show", G_CALLBACK(onShow), this);
    gtk_widget_show_all(menu);
    return menu;
}

void TrayIcon::show() {
    // A name in the themes' own folders, not in an icon theme path of the item's:
    // libayatana-appindicator 0.5.92 reads past the end of the theme's search path when it
    // falls back to the XEmbed icon with one set, as it does while a tray host restarts.
    AppIndicator* indicator = newTrayIndicator("klotterin", trayIconName().c_str());
    app_indicator_set_title(indicator, "Klotterin");
    menu_ = buildMenu();
    app_indicator_set_menu(indicator, GTK_MENU(menu_));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    // A host asks to show the menu's top level before it draws it.
    DbusmenuServer* server = nullptr;
    g_object_get(indicator, "dbus-menu-server", &server, nullptr);
    DbusmenuMenuitem* root = nullptr;
    if (server != nullptr) {
        g_object_get(server, DBUSMENU_SERVER_PROP_ROOT_NODE, &root, nullptr);
        g_object_unref(server);
    }
    if (root != nullptr && onHostMenu_) {
        g_signal_connect(root, DBUSMENU_MENUITEM_SIGNAL_ABOUT_TO_SHOW, G_CALLBACK(onHostShowing),
                         this);
        g_object_unref(root);
    }
}

void TrayIcon::refresh() {
    if (menu_ == nullptr) {
        return;
    }
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(scene_, items);
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
        if (items[i].id == 0) {
            continue;
        }
        Entry& entry = entries_[i];
        gtk_menu_item_set_label(GTK_MENU_ITEM(entry.widget), toUtf8(items[i].label).c_str());
        // Setting a mark activates the item, which must not choose it.
        if (GTK_IS_CHECK_MENU_ITEM(entry.widget)) {
            g_signal_handlers_block_by_func(entry.widget, reinterpret_cast<gpointer>(onEntry),
                                            &entry);
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(entry.widget), items[i].checked);
            g_signal_handlers_unblock_by_func(entry.widget, reinterpret_cast<gpointer>(onEntry),
                                              &entry);
        }
    }
}

void TrayIcon::close() {
    if (menu_ != nullptr) {
        gtk_menu_popdown(GTK_MENU(menu_));
    }
}
