#pragma once

// The status icon with the menu, through libayatana-appindicator: a StatusNotifierItem where a
// tray host takes one, else its own XEmbed icon. It comes back by itself when the tray host
// restarts.

#include "app/commands.h"

#include <gtk/gtk.h>
#include <libdbusmenu-glib/menuitem.h>

#include <array>
#include <functional>
#include <string>

class Scene;

class TrayIcon {
public:
    // `onEscape`: Esc pressed in the menu where the toolkit shows it, which holds the keyboard
    // then, so the shell's own Esc does not see the key. `onHostMenu`: a tray host is about to
    // draw the menu itself (XFCE's panel does), which holds the keyboard while it shows and
    // says nothing of its closing; empty for a shell that sees no keys past another's grab.
    TrayIcon(Scene& scene, std::function<void()> onEscape, std::function<void()> onHostMenu);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void show();
    // The menu's changing labels and marks follow the scene's switches.
    void refresh();
    // Closes the menu where the toolkit shows it.
    void close();

private:
    // What an entry's signal carries: the command is read when the entry is chosen, so a
    // label and its id always agree.
    struct Entry {
        TrayIcon* tray = nullptr;
        int position = 0;
        GtkWidget* widget = nullptr;
    };

    static void onEntry(GtkMenuItem*, gpointer entry);
    static gboolean onKey(GtkWidget*, GdkEventKey* key, gpointer tray);
    static void onShow(GtkWidget*, gpointer tray);
    static gboolean onHostShowing(DbusmenuMenuitem*, gpointer tray);
    GtkWidget* buildMenu();

    Scene& scene_;
    std::function<void()> onEscape_;
    std::function<void()> onHostMenu_;
    GtkWidget* menu_ = nullptr;
    // In the order buildTrayMenu lists them; separators included.
    std::array<Entry, MENU_ITEM_COUNT> entries_{};
};
