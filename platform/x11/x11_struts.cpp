#include "platform/x11/x11_struts.h"

#include "app/struts.h"
#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace {

constexpr long STRUT_EVENTS = PropertyChangeMask | StructureNotifyMask;

bool contains(const std::vector<Window>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

}  // namespace

X11Struts::X11Struts(const X11Display& x)
    : x_(x),
      partial_(x.atom("_NET_WM_STRUT_PARTIAL")),
      full_(x.atom("_NET_WM_STRUT")),
      clients_(x.atom("_NET_CLIENT_LIST")) {}

// The window manager's clients, else (without one) the root's children.
std::vector<Window> X11Struts::topLevelWindows() const {
    std::vector<Window> windows;
    for (const unsigned long item : x_.items(x_.root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        windows.push_back(static_cast<Window>(item));
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    if (windows.empty() &&
        XQueryTree(x_.display, x_.root, &root, &parent, &children, &count) != 0) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

// Only a shown window keeps its strut. Windows of Klotterin's own keep their toolkit's events
// and have no struts.
bool X11Struts::shownAndForeign(Window window, Window overlay) const {
    XWindowAttributes attributes{};
    return window != overlay && !x_.isToolkitWindow(window) &&
           XGetWindowAttributes(x_.display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

std::vector<unsigned long> X11Struts::strutItems(Window window) const {
    std::vector<unsigned long> items = x_.items(window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
    return items.empty() ? x_.items(window, "_NET_WM_STRUT", XA_CARDINAL) : items;
}

// What the shown windows keep, each asked to tell of changes of its struts.
std::vector<Strut> X11Struts::readStruts(Window overlay) {
    const int screen = DefaultScreen(x_.display);
    std::vector<Strut> struts;
    // A window may go between the questions.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    for (const Window window : topLevelWindows()) {
        if (!shownAndForeign(window, overlay)) {
            continue;
        }
        XSelectInput(x_.display, window, STRUT_EVENTS);
        asked_.push_back(window);
        const std::vector<Strut> kept =
            strutsOf(strutItems(window), DisplayWidth(x_.display, screen),
                     DisplayHeight(x_.display, screen));
        if (!kept.empty()) {
            docks_.push_back(window);
            struts.insert(struts.end(), kept.begin(), kept.end());
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    return struts;
}

// A desktop that publishes _NET_WORKAREA has counted the struts in it already.
void X11Struts::leaveOut(std::vector<Monitor>& monitors, Window overlay) {
    followed_ = x_.items(x_.root, "_NET_WORKAREA", XA_CARDINAL).empty();
    asked_.clear();
    docks_.clear();
    if (!followed_) {
        return;
    }
    std::vector<ScreenRect> bounds;
    for (const Monitor& monitor : monitors) {
        bounds.push_back(monitor.bounds);
    }
    const std::vector<ScreenRect> areas = workAreasLeftBy(readStruts(overlay), bounds);
    for (size_t i = 0; i < monitors.size(); ++i) {
        monitors[i].workArea = areas[i];
    }
}

// A window shown may bring a strut, a dock hidden or gone takes its own away; windows shown
// over everything (menus, tooltips) never keep one.
bool X11Struts::changeWith(const XEvent& event, Window overlay) const {
    if (!followed_) {
        return false;
    }
    switch (event.type) {
        case PropertyNotify:
            return event.xproperty.atom == partial_ || event.xproperty.atom == full_ ||
                   (event.xproperty.window == x_.root && event.xproperty.atom == clients_);
        case MapNotify:
            return !event.xmap.override_redirect && event.xmap.window != overlay;
        case UnmapNotify:
            return contains(docks_, event.xunmap.window);
        case DestroyNotify:
            return contains(docks_, event.xdestroywindow.window);
        default:
            return false;
    }
}

long X11Struts::eventsOf(Window window) const {
    return followed_ && contains(asked_, window) ? STRUT_EVENTS : NoEventMask;
}
