#pragma once

#include "render/device_scale.h"

#include <cstdint>
#include <optional>
#include <string_view>

// What an X desktop says of the size it draws at, as GTK 3 reads it.
struct DesktopScaleFacts {
    // The GDK_SCALE environment variable's text, where set.
    std::optional<std::string_view> gdkScale;
    // The XSETTINGS manager's Gdk/WindowScalingFactor, and its Xft/DPI in 1024ths of a dot per
    // inch.
    std::optional<int32_t> windowScalingFactor;
    std::optional<int32_t> xftDpi1024;
    // The Xft.dpi entry of the resource database, in dots per inch.
    std::optional<double> resourceDpi;
};

// The scale the desktop asks every monitor to be drawn at: GDK_SCALE where it is a whole
// number from 1 on (the user's own word, as GTK takes it); else the larger of the window
// scaling factor and the font DPI (the settings manager's, else the resource database's)
// over 96, which is how desktops without a window scale (and GNOME's text scaling) ask for
// 125, 150 or 175 %. Never below 100 % nor above 400 %: 15 pixels at less is no klot, and a
// value beyond is no monitor's.
DeviceScale desktopScaleOf(const DesktopScaleFacts& facts);

// Xft.dpi as the resource database's text (the root window's RESOURCE_MANAGER) holds it, in
// dots per inch: nothing when it is missing or not a number above 0.
std::optional<double> xftDpiOfResources(std::string_view resources);

// The two integer settings of an XSETTINGS manager's _XSETTINGS_SETTINGS property, in either
// byte order; a setting missing, of another type, or cut short by a malformed property is
// nothing.
struct XSettingsScale {
    std::optional<int32_t> windowScalingFactor;
    std::optional<int32_t> xftDpi1024;

    friend bool operator==(const XSettingsScale&, const XSettingsScale&) = default;
};
XSettingsScale xsettingsScaleOf(std::string_view property);
