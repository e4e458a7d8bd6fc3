#include "platform/linux/tray_indicator.h"

#include <gdk/gdkx.h>

namespace {

struct TrayIndicator {
    AppIndicator parent;
};

struct TrayIndicatorClass {
    AppIndicatorClass parent;
};

G_DEFINE_TYPE(TrayIndicator, tray_indicator, APP_INDICATOR_TYPE)

void popUpMenu(AppIndicator* indicator) {
    if (GtkMenu* menu = app_indicator_get_menu(indicator)) {
        gtk_menu_popup_at_pointer(menu, nullptr);
    }
}

void onActivate(GtkStatusIcon*, gpointer indicator) {
    popUpMenu(static_cast<AppIndicator*>(indicator));
}

void onPopupMenu(GtkStatusIcon*, guint, guint, gpointer indicator) {
    popUpMenu(static_cast<AppIndicator*>(indicator));
}

// GtkStatusIcon is the one XEmbed tray icon GTK 3 has, deprecated for that reason only.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

// An XEmbed icon lives in an X11 tray: on another display there is none to dock in, and the
// toolkit's icon, never given a widget there, would be asked for its scale (a Gtk-CRITICAL).
GtkStatusIcon* fallbackIcon(AppIndicator* indicator) {
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        return nullptr;
    }
    const gchar* icon = app_indicator_get_icon(indicator);
    GtkStatusIcon* status = g_path_is_absolute(icon) ? gtk_status_icon_new_from_file(icon)
                                                     : gtk_status_icon_new_from_icon_name(icon);
    if (const gchar* title = app_indicator_get_title(indicator)) {
        gtk_status_icon_set_title(status, title);
    }
    g_signal_connect(status, "activate", G_CALLBACK(onActivate), indicator);
    g_signal_connect(status, "popup-menu", G_CALLBACK(onPopupMenu), indicator);
    return status;
}

void dropFallbackIcon(AppIndicator*, GtkStatusIcon* status) {
    if (status == nullptr) {
        return;
    }
    gtk_status_icon_set_visible(status, FALSE);
    g_object_unref(status);
}

G_GNUC_END_IGNORE_DEPRECATIONS

void tray_indicator_class_init(TrayIndicatorClass* type) {
    AppIndicatorClass* indicator = APP_INDICATOR_CLASS(type);
    indicator->fallback = fallbackIcon;
    indicator->unfallback = dropFallbackIcon;
}

void tray_indicator_init(TrayIndicator*) {}

}  // namespace

AppIndicator* newTrayIndicator(const char* id, const char* icon) {
    return APP_INDICATOR(g_object_new(tray_indicator_get_type(), "id", id, "category",
                                      "ApplicationStatus", "icon-name", icon, nullptr));
}
