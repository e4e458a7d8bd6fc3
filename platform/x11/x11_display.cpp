/*
 * Wraps the X connection that GDK has opened and answers questions about windows, their properties
 * and the monitor's mode. queryExtensions fills in the event bases, which are zero until then and
 * are needed to recognise the extensions' events. topLevelOf traps X errors itself, but items does
 * not, so a caller that asks items about another program's window has to hold a trap around the
 * call.
 */
#include "platform/x11/x11_display.h"

#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>

// The class declares display before root, so display is already set when root is derived from it;
// keep that order.
X11Display::X11Display()
    : display(gdk_x11_get_default_xdisplay()), root(DefaultRootWindow(display)) {}

bool X11Display::queryExtensions() {
    int error = 0;
    if (!XShapeQueryExtension(display, &shapeEventBase, &error) ||
        !XRRQueryExtension(display, &randrEventBase, &error)) {
        std::fprintf(stderr, "klotterin: the display lacks the SHAPE or RandR extension\n");
        return false;
    }
    if (!XFixesQueryExtension(display, &fixesEventBase, &error)) {
        std::fprintf(stderr, "klotterin: the display lacks the XFIXES extension\n");
        return false;
    }
    return true;
}

// The False makes the server create an atom that does not exist yet, so a name nobody has used
// still gives a value to compare with.
Atom X11Display::atom(const char* name) const {
    return XInternAtom(display, name, False);
}

std::vector<unsigned long> X11Display::items(Window window, const char* name, Atom type) const {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    // Reads at most 1024 items. When the property exists with another type Xlib reports a count of
    // 0, so the result is empty, just as for an unset one.
    if (XGetWindowProperty(display, window, atom(name), 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return items;
}

bool X11Display::isToolkitWindow(Window window) const {
    return gdk_x11_window_lookup_for_display(gdk_display_get_default(), window) != nullptr;
}

// Climbs from parent to parent until the parent is the root. For a client inside a frame, the
// first pass moves to the frame and the second stops there. The root itself has no parent, so
// asking about it gives None.
Window X11Display::topLevelOf(Window window) const {
    // A window may go between the questions.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    while (window != None && XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        if (children != nullptr) {
            XFree(children);
            children = nullptr;
        }
        if (parent == root) {
            break;
        }
        window = parent;
    }
    // This pop waits for the server, so an error from any query in the loop is known before the
    // answer is given.
    const bool gone = gdk_x11_display_error_trap_pop(gdk_display_get_default()) != 0;
    return gone ? None : window;
}

std::chrono::nanoseconds X11Display::refreshPeriod() const {
    double hertz = 0.0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    const RROutput primary = XRRGetOutputPrimary(display, root);
    // Ends at the first CRTC that yields a rate: one that drives the primary output, or any
    // running one when no primary is set.
    for (int c = 0; resources != nullptr && c < resources->ncrtc && hertz == 0.0; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
        const bool wanted =
            crtc != nullptr && crtc->mode != None &&
            (primary == None || std::find(crtc->outputs, crtc->outputs + crtc->noutput, primary) !=
                                    crtc->outputs + crtc->noutput);
        for (int m = 0; wanted && m < resources->nmode; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id == crtc->mode && mode.hTotal != 0 && mode.vTotal != 0) {
                // Pixels per second over pixels per frame, blanking included: 148500000 / (2200 *
                // 1125) is 60 Hz.
                hertz = static_cast<double>(mode.dotClock) / (mode.hTotal * mode.vTotal);
            }
        }
        if (crtc != nullptr) {
            XRRFreeCrtcInfo(crtc);
        }
    }
    if (resources != nullptr) {
        XRRFreeScreenResources(resources);
    }
    // Also catches the 0 left when no mode was found, so the division below is sound; 60 Hz gives
    // 16666666 ns.
    if (hertz < 20.0 || hertz > 500.0) {
        hertz = 60.0;
    }
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(1.0 / hertz));
}
