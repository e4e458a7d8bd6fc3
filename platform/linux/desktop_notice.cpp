#include "platform/linux/desktop_notice.h"

#include "app/notices.h"
#include "persist/utf8.h"
#include "platform/linux/program_icon.h"

#include <gio/gio.h>

#include <string>

namespace {

// Shown in the notification's own pixels (the image-data hint), which every notification
// service takes before an icon's name, so it shows whether or not the icon is installed.
constexpr int NOTICE_ICON_SIZE = 64;

GVariant* noticeHints() {
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    if (GdkPixbuf* icon = programIcon(NOTICE_ICON_SIZE)) {
        GBytes* pixels = gdk_pixbuf_read_pixel_bytes(icon);
        g_variant_builder_add(
            &hints, "{sv}", "image-data",
            g_variant_new("(iiibii@ay)", gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon),
                          gdk_pixbuf_get_rowstride(icon), gdk_pixbuf_get_has_alpha(icon),
                          gdk_pixbuf_get_bits_per_sample(icon), gdk_pixbuf_get_n_channels(icon),
                          g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, pixels, TRUE)));
        g_bytes_unref(pixels);
        g_object_unref(icon);
    }
    return g_variant_builder_end(&hints);
}

}  // namespace

void showDesktopNotice(const Notice& notice) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return;
    }
    const std::string title = toUtf8(notice.title);
    const std::string text = toUtf8(notice.text);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify",
                           g_variant_new("(susssas@a{sv}i)", "Klotterin", 0u, "klotterin",
                                         title.c_str(), text.c_str(), nullptr, noticeHints(), -1),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    // Sent before it returns, as a start that ends at once notifies and leaves.
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}
