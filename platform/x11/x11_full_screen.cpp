/*
 * Decides whether the active window covers a monitor the overlay plays on, and keeps watch on that
 * window for changes. activeCoversAMonitor does the work: it reads the active window from the
 * root, moves the event selection to it through follow, then gathers its facts and tests them
 * against each monitor. The two changesWith methods say when to ask again, one for a change of
 * active window, the other for changes to the window in followed_.
 */
#include "platform/x11/x11_full_screen.h"

#include "app/full_screen.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_overlay.h"
#include "platform/x11/x11_struts.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

X11FullScreenWatch::X11FullScreenWatch(const X11Display& x, const X11Struts& struts)
    : x_(x), struts_(struts), activeWindowAtom_(x.atom("_NET_ACTIVE_WINDOW")) {}

// True when the property, a list of atoms, contains the named one; an unset property gives an
// empty list and so false.
bool X11FullScreenWatch::hasItem(Window window, const char* property, const char* atomName) const {
    const std::vector<unsigned long> items = x_.items(window, property, XA_ATOM);
    return std::find(items.begin(), items.end(), x_.atom(atomName)) != items.end();
}

// None both when the property is unset and when the window manager has written 0 into it.
Window X11FullScreenWatch::activeWindow() const {
    const std::vector<unsigned long> active = x_.items(x_.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? None : static_cast<Window>(active[0]);
}

// Its state changes and moves are asked for from the window itself; the window left behind
// is asked for nothing more.
void X11FullScreenWatch::follow(Window window) {
    if (window == followed_) {
        return;
    }
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    if (followed_ != None) {
        // XSelectInput replaces this connection's whole mask on the window, so the strut
        // follower's events are given back here rather than cleared.
        XSelectInput(x_.display, followed_, struts_.eventsOf(followed_));
    }
    if (window != None && window != x_.root) {
        XSelectInput(x_.display, window, PropertyChangeMask | StructureNotifyMask);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    followed_ = window;
}

// A window that is not shown, or closes between the questions, covers nothing.
ForegroundFacts X11FullScreenWatch::factsOf(Window window, Window overlay) const {
    ForegroundFacts facts;
    XWindowAttributes attributes{};
    Window child = None;
    int x = 0;
    int y = 0;
    // The attributes give a position relative to the parent, often a frame, so the origin is
    // translated to the root. A 1920 by 1080 window at (1920, 0) becomes {1920, 0, 3840, 1080},
    // with right and bottom edges exclusive.
    if (!XGetWindowAttributes(x_.display, window, &attributes) ||
        attributes.map_state != IsViewable ||
        !XTranslateCoordinates(x_.display, window, x_.root, 0, 0, &x, &y, &child)) {
        return facts;
    }
    facts.window = {x, y, x + attributes.width, y + attributes.height};
    facts.client = facts.window;
    facts.isDesktop =
        window == x_.root || hasItem(window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
    // A window that does not state its process counts as own only if it is the overlay.
    const std::vector<unsigned long> pid = x_.items(window, "_NET_WM_PID", XA_CARDINAL);
    facts.isOwn =
        window == overlay || (!pid.empty() && pid[0] == static_cast<unsigned long>(getpid()));
    // A window covering the monitor counts whatever the window manager says of it.
    facts.statedFullScreen = hasItem(window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
    return facts;
}

// The facts are gathered once and tested against every played monitor, whose bounds are first
// turned into root coordinates; with no monitors the answer is false.
bool X11FullScreenWatch::coversAMonitor(Window active, const X11Overlay& overlay) const {
    const ForegroundFacts facts = factsOf(active, overlay.window());
    const std::vector<Monitor> played = playMonitors(overlay.desktop());
    return std::any_of(played.begin(), played.end(), [&](const Monitor& m) {
        return coversAsFullScreen(facts, overlay.rootRectOf(m.bounds));
    });
}

bool X11FullScreenWatch::activeCoversAMonitor(const X11Overlay& overlay) {
    const Window active = activeWindow();
    // Windows of Klotterin's own (its boxes and dialogs) keep their toolkit's events.
    const bool own = x_.isToolkitWindow(active);
    // Followed before it is examined, so a change during the questions below still arrives as an
    // event. For an own window this passes None, which also lets go of the previous one.
    follow(own ? None : active);
    // items sets no trap of its own, and the active window may close at any point while its facts
    // are read.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    const bool covers = active != None && !own && coversAMonitor(active, overlay);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    return covers;
}

bool X11FullScreenWatch::changesWith(Atom rootProperty) const {
    return rootProperty == activeWindowAtom_;
}

bool X11FullScreenWatch::changesWith(const XEvent& event) {
    if (followed_ == None || event.xany.window != followed_) {
        return false;
    }
    switch (event.type) {
        case PropertyNotify:
        case ConfigureNotify:
        case UnmapNotify:
        case MapNotify:
            return true;
        case DestroyNotify:
            // Forgotten at once, so that follow sends no request for a dead window and selects
            // events anew if the same id comes back.
            followed_ = None;
            return true;
        default:
            return false;
    }
}
