#pragma once

// The global shortcut that ends the program, offered to KDE's kglobalaccel over the session
// bus: the component "Klotterin" with one action, "Quit Klotterin", and no key of its own, so
// that the user assigns one in System Settings: no Wayland protocol gives a client a global key,
// and a key taken without asking would be taken from every program. Where kglobalaccel is not
// on the bus nothing happens; where it comes later, or again after a restart, the action is
// offered to it then.

#include <gio/gio.h>

#include <functional>

class GlobalQuitShortcut {
public:
    // onPressed runs on GLib's main loop each time the user's key is pressed.
    explicit GlobalQuitShortcut(std::function<void()> onPressed);
    GlobalQuitShortcut(const GlobalQuitShortcut&) = delete;
    GlobalQuitShortcut& operator=(const GlobalQuitShortcut&) = delete;
    // The action made inactive, so that kglobalaccel lets the key go to other programs while
    // this one does not run; the user's key stays assigned for the next start.
    ~GlobalQuitShortcut();

    // Watches the session bus for kglobalaccel; nothing without a session bus.
    void start();

private:
    static void onAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self);
    static void onVanished(GDBusConnection*, const gchar*, gpointer self);
    static void onPressedSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                const gchar*, GVariant* parameters, gpointer self);

    void call(const char* method, GVariant* parameters);
    void stopListening();

    std::function<void()> onPressed_;
    GDBusConnection* bus_ = nullptr;
    guint watch_ = 0;
    guint subscription_ = 0;
    bool offered_ = false;
};
