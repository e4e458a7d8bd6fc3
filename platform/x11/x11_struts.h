#pragma once

// Where no desktop publishes a work area, the monitors' work areas are what the docks' struts
// leave, and the windows asked are followed for changes of theirs.

#include "app/desktop.h"
#include "app/struts.h"

#include <X11/Xlib.h>

#include <vector>

struct X11Display;

class X11Struts {
public:
    explicit X11Struts(const X11Display& x);

    // The monitors' work areas (root-window pixels) cut by the struts of the mapped windows
    // other than the overlay and the toolkit's, where the desktop publishes no work area.
    void leaveOut(std::vector<Monitor>& monitors, Window overlay);
    // An event after which the struts may keep another part of the screen.
    bool changeWith(const XEvent& event, Window overlay) const;
    // The events asked for on the window: none where it follows none.
    long eventsOf(Window window) const;

private:
    std::vector<Window> childrenOf(Window parent) const;
    std::vector<Window> topLevelWindows() const;
    bool isForeign(Window window, Window overlay) const;
    bool isMapped(Window window) const;
    std::vector<unsigned long> strutItems(Window window) const;
    std::vector<Strut> readStruts(Window overlay);

    const X11Display& x_;
    Atom partial_;
    Atom full_;
    Atom clients_;
    // Whether the last measure took the work areas from the struts, the windows it asked and
    // those of them that keep a strut.
    bool followed_ = false;
    std::vector<Window> asked_;
    std::vector<Window> docks_;
};
