#pragma once

// The monitors and their work areas, from RandR and the desktop's properties, or the docks'
// struts where it publishes none.

#include "app/desktop.h"
#include "platform/x11/x11_struts.h"

#include <X11/Xlib.h>

struct X11Display;

class X11WorkArea {
public:
    explicit X11WorkArea(const X11Display& x);

    struct Measured {
        // In play-area pixels (app/desktop.h).
        Desktop desktop;
        // Where the primary monitor's top-left corner lies in the root window.
        PixelPoint primaryInRoot;
    };
    // `overlay` keeps no strut.
    Measured measure(Window overlay);

    // A root property after which the work areas may differ. Only these are followed: every
    // other root property changes often under a window manager (its client lists).
    bool changeWith(Atom rootProperty);
    const X11Struts& struts() const { return struts_; }

private:
    ScreenRect workAreaOf(const ScreenRect& monitor) const;
    std::vector<Monitor> rootMonitors(Window overlay);
    Atom perMonitorWorkAreas() const;

    const X11Display& x_;
    X11Struts struts_;
    Atom workArea_;
    Atom currentDesktop_;
    // The per-monitor work areas of the current desktop, which names them.
    Atom perMonitor_;
};
