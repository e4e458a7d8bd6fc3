#include "platform/linux/global_quit_shortcut.h"

#include <cstring>
#include <utility>

namespace {

constexpr const char* SERVICE = "org.kde.kglobalaccel";
constexpr const char* COMPONENT = "klotterin";
constexpr const char* ACTION = "quit";

// The action as kglobalaccel names it: component and action, each by its unique then its
// shown name.
GVariant* actionId() {
    const char* const id[] = {COMPONENT, ACTION, "Klotterin", "Quit Klotterin"};
    return g_variant_new_strv(id, 4);
}

// setShortcut's flag that marks the action present, its keys the user's stored ones; without
// NoAutoloading the empty list given does not replace them.
constexpr guint32 SET_PRESENT = 2;

}  // namespace

GlobalQuitShortcut::GlobalQuitShortcut(std::function<void()> onPressed)
    : onPressed_(std::move(onPressed)) {}

GlobalQuitShortcut::~GlobalQuitShortcut() {
    if (bus_ == nullptr) {
        return;
    }
    if (offered_) {
        call("setInactive", g_variant_new("(@as)", actionId()));
        g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
    }
    stopListening();
    g_bus_unwatch_name(watch_);
    g_object_unref(bus_);
}

void GlobalQuitShortcut::start() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) {
        return;
    }
    // kglobalaccel is never started for the program: on another desktop it would grab keys
    // that desktop does not expect to lose.
    watch_ = g_bus_watch_name_on_connection(bus_, SERVICE, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                            onAppeared, onVanished, this, nullptr);
}

// Presses are taken only from the name's owner itself, so no other client can end the program.
void GlobalQuitShortcut::onAppeared(GDBusConnection* bus, const gchar*, const gchar* owner,
                                    gpointer self) {
    GlobalQuitShortcut& shortcut = *static_cast<GlobalQuitShortcut*>(self);
    // A new owner may take the name over without the name being lost in between.
    shortcut.stopListening();
    shortcut.subscription_ = g_dbus_connection_signal_subscribe(
        bus, owner, "org.kde.kglobalaccel.Component", "globalShortcutPressed", nullptr, COMPONENT,
        G_DBUS_SIGNAL_FLAGS_NONE, onPressedSignal, self, nullptr);
    shortcut.call("doRegister", g_variant_new("(@as)", actionId()));
    shortcut.call(
        "setShortcut",
        g_variant_new("(@as@aiu)", actionId(),
                      g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0), SET_PRESENT));
    shortcut.offered_ = true;
}

void GlobalQuitShortcut::onVanished(GDBusConnection*, const gchar*, gpointer self) {
    GlobalQuitShortcut& shortcut = *static_cast<GlobalQuitShortcut*>(self);
    shortcut.stopListening();
    shortcut.offered_ = false;
}

void GlobalQuitShortcut::stopListening() {
    if (subscription_ != 0) {
        g_dbus_connection_signal_unsubscribe(bus_, subscription_);
        subscription_ = 0;
    }
}

void GlobalQuitShortcut::onPressedSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                         const gchar*, GVariant* parameters, gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssx)"))) {
        return;
    }
    const gchar* action = nullptr;
    g_variant_get_child(parameters, 1, "&s", &action);
    if (std::strcmp(action, ACTION) == 0) {
        static_cast<GlobalQuitShortcut*>(self)->onPressed_();
    }
}

// Unanswered: a kglobalaccel that fails a call has nothing the program could do about it.
void GlobalQuitShortcut::call(const char* method, GVariant* parameters) {
    g_dbus_connection_call(bus_, SERVICE, "/kglobalaccel", "org.kde.KGlobalAccel", method,
                           parameters, nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr,
                           nullptr, nullptr);
}
