#pragma once

// The one X connection, GDK's, which carries the overlay, the toolkit's boxes and dialogs and
// the tray's fallback icon, with the extensions the shell asks of it.

#include <X11/Xlib.h>

#include <chrono>
#include <vector>

struct X11Display {
    // The toolkit's connection, open once gtk_init has succeeded.
    X11Display();

    // False (after saying why on stderr) when the display lacks SHAPE, RandR or XFIXES; their
    // event bases are set where it has them.
    bool queryExtensions();

    Atom atom(const char* name) const;
    // A window's property of 32-bit items of the type; empty when it is not set as such.
    std::vector<unsigned long> items(Window window, const char* name, Atom type) const;
    // A window of the toolkit's: the boxes, dialogs and menus keep their toolkit's events.
    bool isToolkitWindow(Window window) const;
    // The window on the root that holds `window` (its window manager's frame, or itself);
    // None once it has gone.
    Window topLevelOf(Window window) const;
    // The refresh period of the primary monitor's mode; 60 Hz where it does not say.
    std::chrono::nanoseconds refreshPeriod() const;

    Display* display = nullptr;
    Window root = 0;
    int shapeEventBase = 0;
    int fixesEventBase = 0;
    int randrEventBase = 0;
};
