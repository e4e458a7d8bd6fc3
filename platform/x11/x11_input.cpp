#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/x11/x11_shell.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <optional>
#include <vector>

namespace {

std::optional<PointerEvent> pointerEventFor(const XEvent& event) {
    switch (event.type) {
        case MotionNotify:
            return PointerEvent::Move;
        case ButtonPress:
        case ButtonRelease: {
            const bool down = event.type == ButtonPress;
            if (event.xbutton.button == Button1) {
                return down ? PointerEvent::LeftDown : PointerEvent::LeftUp;
            }
            if (event.xbutton.button == Button3) {
                return down ? PointerEvent::RightDown : PointerEvent::RightUp;
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// The overlay's input shape sends only presses on what is drawn; the press's implicit grab
// keeps the pointer until the release. Positions are the overlay's own pixels.
void onOverlayPointer(const XEvent& event) {
    const std::optional<PointerEvent> pointer = pointerEventFor(event);
    if (!pointer) {
        return;
    }
    const PixelPoint point = event.type == MotionNotify
                                 ? PixelPoint{event.xmotion.x, event.xmotion.y}
                                 : PixelPoint{event.xbutton.x, event.xbutton.y};
    shell.scene->onPointer(*pointer, point);
}

// The modifier bit NumLock sets, found in the keyboard's map; 0 when it has none.
unsigned numLockMask() {
    const KeyCode numLock = XKeysymToKeycode(shell.display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(shell.display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = 1u << modifier;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The plain key under every combination of the lock keys; Ctrl, Shift, Alt and Super with
// it stay the focused program's.
std::vector<unsigned> lockCombinations() {
    const unsigned numLock = numLockMask();
    std::vector<unsigned> masks{0, LockMask};
    if (numLock != 0 && numLock != LockMask) {
        masks.push_back(numLock);
        masks.push_back(numLock | LockMask);
    }
    return masks;
}

bool isEscape(const XKeyEvent& key) {
    return XkbKeycodeToKeysym(shell.display, static_cast<KeyCode>(key.keycode), 0, 0) ==
               XK_Escape &&
           (key.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) == 0;
}

// Desktops rewrite their work areas, and the server reports screen changes, often without
// a change to the monitors: only a change ends a drag and rebuilds the world.
void followIfChanged() {
    const Desktop now = measureDesktop();
    if (!sameDesktop(now, shell.desktop)) {
        followScreen(now);
    }
}

// The per-monitor work areas of the current desktop.
Atom perMonitorWorkAreas() {
    const std::vector<unsigned long> current =
        windowItems(shell.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const std::string name = "_GTK_WORKAREAS_D" + std::to_string(current.empty() ? 0 : current[0]);
    return XInternAtom(shell.display, name.c_str(), False);
}

// The root properties the shell follows; every other root property changes often under a
// window manager (its client lists) and is passed over without a request.
void onRootProperty(Atom property) {
    static const Atom workArea = XInternAtom(shell.display, "_NET_WORKAREA", False);
    static const Atom activeWindow = XInternAtom(shell.display, "_NET_ACTIVE_WINDOW", False);
    static const Atom currentDesktop = XInternAtom(shell.display, "_NET_CURRENT_DESKTOP", False);
    static Atom perMonitor = perMonitorWorkAreas();
    if (property == currentDesktop) {
        perMonitor = perMonitorWorkAreas();
    }
    if (property == workArea || property == perMonitor || property == currentDesktop) {
        followIfChanged();
    } else if (property == activeWindow) {
        checkForFullScreen();
    }
}

void onRootEvent(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
            if (isEscape(event.xkey)) {
                takeEscape();
            }
            return;
        case MapNotify:
            keepOnTop(event.xmap.window);
            return;
        case ConfigureNotify:
            // Only a window now stacked straight over the overlay covers it; moves and
            // restacks below it do not.
            if (event.xconfigure.above == shell.overlay) {
                keepOnTop(event.xconfigure.window);
            }
            return;
        case PropertyNotify:
            onRootProperty(event.xproperty.atom);
            return;
        default:
            if (event.type == shell.fixesEventBase + XFixesSelectionNotify) {
                followCompositor();
            } else if (event.type == shell.randrEventBase + RRScreenChangeNotify) {
                XRRUpdateConfiguration(const_cast<XEvent*>(&event));
                followIfChanged();
            }
            return;
    }
}

GdkFilterReturn filterEvent(GdkXEvent* native, GdkEvent*, gpointer) {
    const XEvent& event = *static_cast<XEvent*>(native);
    if (takePutDone(event)) {
        return GDK_FILTER_REMOVE;
    }
    if (event.xany.window == shell.overlay) {
        onOverlayPointer(event);
        return GDK_FILTER_REMOVE;
    }
    if (changesStruts(event)) {
        followIfChanged();
    }
    if (event.xany.window == shell.root ||
        event.type == shell.randrEventBase + RRScreenChangeNotify) {
        onRootEvent(event);
        return event.type == KeyPress ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    }
    noticeWindowEvent(event);
    return GDK_FILTER_CONTINUE;
}

}  // namespace

void takeEscape() {
    if (shell.scene->onEscape()) {
        closeOpenDialogs();
    }
}

void watchEvents() {
    // The toolkit selects on the root window through the same connection: its mask is kept.
    XWindowAttributes attributes{};
    XGetWindowAttributes(shell.display, shell.root, &attributes);
    XSelectInput(shell.display, shell.root,
                 attributes.your_event_mask | SubstructureNotifyMask | PropertyChangeMask);
    XRRSelectInput(shell.display, shell.root,
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask |
                       RROutputPropertyNotifyMask);
    gdk_window_add_filter(nullptr, filterEvent, nullptr);
}

void grabEscape(bool grab) {
    if (grab == shell.escapeGrabbed) {
        return;
    }
    const KeyCode escape = XKeysymToKeycode(shell.display, XK_Escape);
    // A key another client holds is left to it.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    for (const unsigned modifiers : lockCombinations()) {
        if (grab) {
            XGrabKey(shell.display, escape, modifiers, shell.root, False, GrabModeAsync,
                     GrabModeAsync);
        } else {
            XUngrabKey(shell.display, escape, modifiers, shell.root);
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    shell.escapeGrabbed = grab;
}
