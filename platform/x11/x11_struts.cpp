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

// The windows directly inside `parent`, bottom to top; none when it has gone.
std::vector<Window> X11Struts::childrenOf(Window parent) const {
    Window root = None;
    Window grandparent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(x_.display, parent, &root, &grandparent, &children, &count) != 0 &&
        children != nullptr) {
        windows.assign(children, children + count);
    }
    if (children != nullptr) {
        XFree(children);
    }
    return windows;
}

// Not every dock is among the window manager's clients (i3 lists none of its bars), so every
// window on the root is asked, and every window a frame there holds, with the clients listed.
std::vector<Window> X11Struts::topLevelWindows() const {
    std::vector<Window> windows;
    for (const unsigned long item : x_.items(x_.root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        windows.push_back(static_cast<Window>(item));
    }
    for (const Window child : childrenOf(x_.root)) {
        windows.push_back(child);
        const std::vector<Window> framed = childrenOf(child);
        windows.insert(windows.end(), framed.begin(), framed.end());
    }
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    return windows;
}

// Windows of Klotterin's own keep their toolkit's events and have no struts.
bool X11Struts::isForeign(Window window, Window overlay) const {
    return window != overlay && !x_.isToolkitWindow(window);
}

// Only a mapped window keeps its strut: a dock its window manager maps inside a frame not yet
// shown keeps it already, a dock that hides does not.
bool X11Struts::isMapped(Window window) const {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x_.display, window, &attributes) != 0 &&
           attributes.map_state != IsUnmapped;
}

std::vector<unsigned long> X11Struts::strutItems(Window window) const {
    std::vector<unsigned long> items = x_.items(window, "_NET_WM_STRUT_PARTIAL", XA_CARDINAL);
    return items.empty() ? x_.items(window, "_NET_WM_STRUT", XA_CARDINAL) : items;
}

// What the mapped windows keep, each asked to tell of changes of its struts.
std::vector<Strut> X11Struts::readStruts(Window overlay) {
    const int screen = DefaultScreen(x_.display);
    std::vector<Strut> struts;
    // A window may go between the questions.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    for (const Window window : topLevelWindows()) {
        if (!isForeign(window, overlay)) {
            continue;
        }
        // Asked unmapped too: a dock mapped later inside a frame shows nothing on the root.
        XSelectInput(x_.display, window, STRUT_EVENTS);
        asked_.push_back(window);
        if (!isMapped(window)) {
            continue;
        }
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
// over everything (menus, tooltips) never keep one. A new window is asked to tell of its own
// map: a window manager may map it inside a frame, where the root sees nothing of it (i3bar
// makes a new window each time it shows).
bool X11Struts::changeWith(const XEvent& event, Window overlay) const {
    if (!followed_) {
        return false;
    }
    switch (event.type) {
        case PropertyNotify:
            return event.xproperty.atom == partial_ || event.xproperty.atom == full_ ||
                   (event.xproperty.window == x_.root && event.xproperty.atom == clients_);
        case CreateNotify:
            return !event.xcreatewindow.override_redirect;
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
