#include "app/notices.h"
#include "persist/utf8.h"
#include "platform/x11/x11_shell.h"

#include <gio/gio.h>

#include <string>

// A desktop notification over the session bus. Without a bus or a notification service the
// call fails, unseen, and nothing waits for it.
void X11Platform::showNotice(const Notice& notice) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return;
    }
    const std::string title = toUtf8(notice.title);
    const std::string text = toUtf8(notice.text);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susssasa{sv}i)", "Klotterin", 0u, "klotterin",
                                         title.c_str(), text.c_str(), nullptr, nullptr, -1),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    g_object_unref(bus);
}
