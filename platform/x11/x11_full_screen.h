#pragma once

// Full-screen programs: the active window followed, and whether it covers a monitor the
// overlay plays on as a full-screen program does.

#include "app/full_screen.h"

#include <X11/Xlib.h>

class X11Overlay;
class X11Struts;
struct X11Display;

class X11FullScreenWatch {
public:
    // `struts`: the strut follower's events stay asked for on a window this watch leaves.
    X11FullScreenWatch(const X11Display& x, const X11Struts& struts);

    // Follows the active window, and whether it is a full-screen program's on a monitor the
    // overlay plays on: the overlay is one window over them all, and stands aside whole.
    bool activeCoversAMonitor(const X11Overlay& overlay);
    // A root property after which to look again.
    bool changesWith(Atom rootProperty) const;
    // An event of a window other than the overlay after which to look again.
    bool changesWith(const XEvent& event);

private:
    Window activeWindow() const;
    bool hasItem(Window window, const char* property, const char* atomName) const;
    void follow(Window window);
    ForegroundFacts factsOf(Window window, Window overlay) const;
    bool coversAMonitor(Window active, const X11Overlay& overlay) const;

    const X11Display& x_;
    const X11Struts& struts_;
    Atom activeWindowAtom_;
    // The active window whose own state and geometry are followed.
    Window followed_ = None;
};
