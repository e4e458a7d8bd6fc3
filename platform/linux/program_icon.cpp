/*
 * Decodes the large icon embedded in the program and gives it out either scaled or as a PNG file.
 * Each call decodes afresh and releases the full-size pixbuf before it returns.
 */
#include "platform/linux/program_icon.h"

#include "platform/linux/embedded_resources.h"
#include "resources/resource_ids.h"

namespace {

GdkPixbuf* largeIcon() {
    const std::span<const uint8_t> icon = embeddedResource(LARGE_ICON_ID);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    // Closing tells the loader that the data is complete, so a truncated image shows up only
    // there.
    const bool decoded = gdk_pixbuf_loader_write(loader, icon.data(), icon.size(), nullptr) &&
                         gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = decoded ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) {
        // The loader owns the pixbuf, which would go with it below without this reference.
        g_object_ref(pixbuf);
    }
    g_object_unref(loader);
    return pixbuf;
}

}  // namespace

GdkPixbuf* programIcon(int size) {
    GdkPixbuf* large = largeIcon();
    if (large == nullptr) {
        return nullptr;
    }
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(large, size, size, GDK_INTERP_BILINEAR);
    g_object_unref(large);
    return scaled;
}

bool writeProgramIcon(const std::string& path) {
    GdkPixbuf* icon = largeIcon();
    gchar* folder = g_path_get_dirname(path.c_str());
    const bool written = icon != nullptr && g_mkdir_with_parents(folder, 0700) == 0 &&
                         gdk_pixbuf_save(icon, path.c_str(), "png", nullptr, nullptr);
    g_free(folder);
    if (icon != nullptr) {
        g_object_unref(icon);
    }
    return written;
}
