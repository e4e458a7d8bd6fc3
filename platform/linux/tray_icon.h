#pragma once

// The status icon with the menu, through libayatana-appindicator: a StatusNotifierItem where a
// tray host takes one, else its own XEmbed icon. It comes back by itself when the tray host
// restarts.

#include "app/commands.h"

#include <gtk/gtk.h>

#include <array>
#include <functional>
#include <string>

class Scene;

class TrayIcon {
public:
    // `onEscape`: Esc pressed in the menu where the toolkit shows it, which holds the keyboard
    // then, so the shell's own Esc does not see the key.
    TrayIcon(Scene& scene, std::function<void()> onEscape);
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
    GtkWidget* buildMenu();

    Scene& scene_;
    std::function<void()> onEscape_;
    GtkWidget* menu_ = nullptr;
    // In the order buildTrayMenu lists them; separators included.
    std::array<Entry, MENU_ITEM_COUNT> entries_{};
};
