#include "platform/linux/tray_icon.h"

#include "app/scene.h"
#include "persist/user_folders.h"
#include "persist/utf8.h"
#include "platform/linux/embedded_resources.h"
#include "resources/resource_ids.h"

#include <libayatana-appindicator/app-indicator.h>

#include <cstdlib>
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
    const std::span<const uint8_t> icon = embeddedResource(LARGE_ICON_ID);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const bool decoded = gdk_pixbuf_loader_write(loader, icon.data(), icon.size(), nullptr) &&
                         gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    const std::optional<std::string> data =
        xdgBaseFolder(std::getenv("XDG_DATA_HOME"), g_get_home_dir(), "/.local/share");
    const std::string folder = data.value_or("") + "/icons/hicolor/256x256/apps";
    const std::string file = folder + "/" + name + ".png";
    if (pixbuf != nullptr && data && g_mkdir_with_parents(folder.c_str(), 0755) == 0 &&
        gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) {
        gtk_icon_theme_rescan_if_needed(theme);
    }
    g_object_unref(loader);
    return name;
}

}  // namespace

TrayIcon::TrayIcon(Scene& scene, std::function<void()> onEscape)
    : scene_(scene), onEscape_(std::move(onEscape)) {}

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
    AppIndicator* indicator = app_indicator_new("klotterin", trayIconName().c_str(),
                                                APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    app_indicator_set_title(indicator, "Klotterin");
    menu_ = buildMenu();
    app_indicator_set_menu(indicator, GTK_MENU(menu_));
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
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
