#include "app/full_screen.h"
#include "app/scene.h"
#include "platform/x11/x11_shell.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <unistd.h>

#include <vector>

namespace {

// The active window whose own state and geometry are followed.
Window followedWindow = None;

bool hasItem(const std::vector<unsigned long>& items, const char* atomName) {
    const Atom atom = XInternAtom(shell.display, atomName, False);
    for (const unsigned long item : items) {
        if (item == atom) {
            return true;
        }
    }
    return false;
}

Window activeWindow() {
    const std::vector<unsigned long> active =
        windowItems(shell.root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? None : static_cast<Window>(active[0]);
}

// A window that is not shown, or closes between the questions, covers nothing.
ForegroundFacts factsOf(Window window) {
    ForegroundFacts facts;
    XWindowAttributes attributes{};
    Window child = None;
    int x = 0;
    int y = 0;
    if (!XGetWindowAttributes(shell.display, window, &attributes) ||
        attributes.map_state != IsViewable ||
        !XTranslateCoordinates(shell.display, window, shell.root, 0, 0, &x, &y, &child)) {
        return facts;
    }
    facts.window = {x, y, x + attributes.width, y + attributes.height};
    facts.client = facts.window;
    facts.isDesktop =
        window == shell.root ||
        hasItem(windowItems(window, "_NET_WM_WINDOW_TYPE", XA_ATOM), "_NET_WM_WINDOW_TYPE_DESKTOP");
    const std::vector<unsigned long> pid = windowItems(window, "_NET_WM_PID", XA_CARDINAL);
    facts.isOwn =
        window == shell.overlay || (!pid.empty() && pid[0] == static_cast<unsigned long>(getpid()));
    // A window covering the monitor counts whatever the window manager says of it.
    facts.statedFullScreen =
        hasItem(windowItems(window, "_NET_WM_STATE", XA_ATOM), "_NET_WM_STATE_FULLSCREEN");
    return facts;
}

// Its state changes and moves are asked for from the window itself; the window left behind
// is asked for nothing more.
void follow(Window window) {
    if (window == followedWindow) {
        return;
    }
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    if (followedWindow != None) {
        XSelectInput(shell.display, followedWindow, strutEventsOf(followedWindow));
    }
    if (window != None && window != shell.root) {
        XSelectInput(shell.display, window, PropertyChangeMask | StructureNotifyMask);
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    followedWindow = window;
}

// A full-screen program on any monitor played on: the overlay is one window over them all,
// and stands aside whole.
bool fullScreenOnAMonitor(Window active) {
    const ForegroundFacts facts = factsOf(active);
    const PixelPoint origin = frameOriginOf(shell.desktop);
    const int32_t dx = shell.overlayRect.left - origin.x;
    const int32_t dy = shell.overlayRect.top - origin.y;
    for (const Monitor& m : playMonitors(shell.desktop)) {
        const ScreenRect& b = m.bounds;
        if (coversAsFullScreen(facts, {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy})) {
            return true;
        }
    }
    return false;
}

}  // namespace

void checkForFullScreen() {
    const Window active = activeWindow();
    // Windows of Klotterin's own (its boxes and dialogs) keep their toolkit's events.
    const bool own = gdk_x11_window_lookup_for_display(gdk_display_get_default(), active);
    follow(own ? None : active);
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    const bool aside = active != None && !own && fullScreenOnAMonitor(active);
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    if (aside != shell.scene->standingAside()) {
        shell.scene->standAside(aside);
        grabEscape(!aside);
    }
}

void noticeWindowEvent(const XEvent& event) {
    if (followedWindow == None || event.xany.window != followedWindow) {
        return;
    }
    switch (event.type) {
        case PropertyNotify:
        case ConfigureNotify:
        case UnmapNotify:
        case MapNotify:
            checkForFullScreen();
            return;
        case DestroyNotify:
            followedWindow = None;
            checkForFullScreen();
            return;
        default:
            return;
    }
}
