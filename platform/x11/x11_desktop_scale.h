#pragma once

// The scale the desktop asks for (app/desktop_scale.h), from the XSETTINGS manager, the
// resource database and GDK_SCALE, and the events that change it.

#include "render/device_scale.h"

#include <X11/Xlib.h>

struct X11Display;

class X11DesktopScale {
public:
    explicit X11DesktopScale(const X11Display& x);

    // Watches the settings manager's selection (the display's XFIXES queried).
    void watch();
    X11DesktopScale(const X11DesktopScale&) = delete;
    X11DesktopScale& operator=(const X11DesktopScale&) = delete;

    DeviceScale read();
    // Whether the event may change what read gives: the settings or the resources rewritten,
    // or a settings manager come or gone (whose settings are then watched).
    bool changesWith(const XEvent& event);

private:
    void followManager();

    const X11Display& x_;
    Atom selection_;
    Atom settings_;
    Atom resources_;
    Window manager_ = None;
};
