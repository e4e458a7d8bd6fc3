#include "platform/linux/desktop_notice.h"

#include "app/notices.h"
#include "persist/utf8.h"

#include <gio/gio.h>

#include <string>

void showDesktopNotice(const Notice& notice) {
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
