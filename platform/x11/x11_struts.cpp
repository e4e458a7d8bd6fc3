#include "app/struts.h"
#include "platform/x11/x11_shell.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <vector>

namespace {

constexpr long STRUT_EVENTS = PropertyChangeMask | StructureNotifyMask;

// Whether the last measure took the work areas from the struts, the windows it asked and those
// of them that keep a strut.
bool followed = false;
std::vector<Window> asked;
std::vector<Window> docks;

bool contains(const std::vector<Window>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The window manager's clients, else (without one) the root's children.
std::vector<Window> topLevelWindows() {
    std::vector<Window> windows;
    for (const unsigned long item : windowItems(shell.root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        windows.push_back(static_cast<Window>(item));
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (windows.empty() &&
        XQueryTree(shell.display, shell.root, &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

// Only a shown window keeps its strut. Windows of Klotterin's own keep their toolkit's events
// and have no struts.
bool shownAndForeign(Window window) {
    XWindowAttributes attributes{};
    return window != shell.overlay &&
           gdk_x11_window_lookup_for_display(gdk_display_get_default(), window) == nullptr &&
           XGetWindowAttributes(shell.display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<unsigned long> strutItems(Window window) {
    std::vector<unsigned long> items = windowItems(window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
    return items.empty() ? windowItems(window, "_NET_WM_STRUT", XA_CARDINAL) : items;
}

// What the shown windows keep, each asked to tell of changes of its struts.
std::vector<Strut> readStruts() {
    const int screen = DefaultScreen(shell.display);
    std::vector<Strut> struts;
    // A window may go between the questions.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    for (const Window window : topLevelWindows()) {
        if (!shownAndForeign(window)) {
            continue;
        }
        XSelectInput(shell.display, window, STRUT_EVENTS);
        asked.push_back(window);
        const std::vector<Strut> kept =
            strutsOf(strutItems(window), DisplayWidth(shell.display, screen),
                     DisplayHeight(shell.display, screen));
        if (!kept.empty()) {
            docks.push_back(window);
            struts.insert(struts.end(), kept.begin(), kept.end());
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    return struts;
}

}  // namespace

// A desktop that publishes _NET_WORKAREA has counted the struts in it already.
void leaveOutStruts(std::vector<Monitor>& monitors) {
    followed = windowItems(shell.root, "_NET_WORKAREA", XA_CARDINAL).empty();
    asked.clear();
    docks.clear();
    if (!followed) {
        return;
    }
    std::vector<ScreenRect> bounds;
    for (const Monitor& monitor : monitors) {
        bounds.push_back(monitor.bounds);
    }
    const std::vector<ScreenRect> areas = workAreasLeftBy(readStruts(), bounds);
    for (size_t i = 0; i < monitors.size(); ++i) {
        monitors[i].workArea = areas[i];
    }
}

// A window shown may bring a strut, a dock hidden or gone takes its own away; windows shown
// over everything (menus, tooltips) never keep one.
bool changesStruts(const XEvent& event) {
    if (!followed) {
        return false;
    }
    static const Atom partial = XInternAtom(shell.display, "_NET_WM_STRUT_PARTIAL", False);
    static const Atom full = XInternAtom(shell.display, "_NET_WM_STRUT", False);
    static const Atom clients = XInternAtom(shell.display, "_NET_CLIENT_LIST", False);
    switch (event.type) {
        case PropertyNotify:
            return event.xproperty.atom == partial || event.xproperty.atom == full ||
                   (event.xproperty.window == shell.root && event.xproperty.atom == clients);
        case MapNotify:
            return !event.xmap.override_redirect && event.xmap.window != shell.overlay;
        case UnmapNotify:
            return contains(docks, event.xunmap.window);
        case DestroyNotify:
            return contains(docks, event.xdestroywindow.window);
        default:
            return false;
    }
}

long strutEventsOf(Window window) {
    return followed && contains(asked, window) ? STRUT_EVENTS : NoEventMask;
}
