/*
 * Turns raw X events into what the scene and the shell act on: pointer events in logical pixels,
 * and presses of the plain Esc key. Esc comes by two routes: a passive grab on the root window,
 * and a watch of XInput 2 raw events for times when another client holds the keyboard. Both ignore
 * the lock keys but refuse Ctrl, Shift, Alt and Super. The watch is one-shot: the press that ends
 * it also withdraws the raw selection, so it has to be started anew each time.
 */
#include "platform/x11/x11_input.h"

#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_overlay.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <optional>

namespace {

// Buttons other than left and right, the wheel's 4 and 5 among them, yield nothing, so the caller
// drops them.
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

}  // namespace

X11Input::X11Input(const X11Display& x, Scene& scene, const X11Overlay& overlay)
    : x_(x), scene_(scene), overlay_(overlay) {}

void X11Input::takeOverlayEvent(const XEvent& event) {
    const std::optional<PointerEvent> pointer = pointerEventFor(event);
    if (!pointer) {
        return;
    }
    // Motion and button events keep their position in different members of the union, so the type
    // decides which one may be read.
    const PixelPoint point = event.type == MotionNotify
                                 ? PixelPoint{event.xmotion.x, event.xmotion.y}
                                 : PixelPoint{event.xbutton.x, event.xbutton.y};
    scene_.onPointer(*pointer, overlay_.scale().logicalOf(point));
}

// The modifier bit NumLock sets, found in the keyboard's map; 0 when it has none.
unsigned X11Input::numLockMask() const {
    const KeyCode numLock = XKeysymToKeycode(x_.display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(x_.display);
    unsigned mask = 0;
    // A keysym on no key gives keycode 0, which also fills the map's unused slots; without the
    // check an empty slot would pass for NumLock.
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            // The map is one flat array, max_keypermod slots per modifier: with 4 slots, index 17
            // is modifier 4, slot 1, and the mask becomes 1 << 4 = 16.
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
std::vector<unsigned> X11Input::lockCombinations() const {
    // A key grab matches the modifier state exactly, so each lock state needs its own grab. With
    // NumLock at 16 and LockMask at 2 the masks are 0, 2, 16 and 18.
    const unsigned numLock = numLockMask();
    std::vector<unsigned> masks{0, LockMask};
    if (numLock != 0 && numLock != LockMask) {
        masks.push_back(numLock);
        masks.push_back(numLock | LockMask);
    }
    return masks;
}

// Expects a key event, since it reads xkey unchecked. CapsLock and NumLock are left out of the
// test, in step with the masks grabbed.
bool X11Input::isEscape(const XEvent& event) const {
    const XKeyEvent& key = event.xkey;
    return XkbKeycodeToKeysym(x_.display, static_cast<KeyCode>(key.keycode), 0, 0) == XK_Escape &&
           (key.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) == 0;
}

void X11Input::grabEscape(bool grab) {
    if (grab == escapeGrabbed_) {
        return;
    }
    const KeyCode escape = XKeysymToKeycode(x_.display, XK_Escape);
    // A key another client holds is left to it.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    for (const unsigned modifiers : lockCombinations()) {
        if (grab) {
            XGrabKey(x_.display, escape, modifiers, x_.root, False, GrabModeAsync, GrabModeAsync);
        } else {
            XUngrabKey(x_.display, escape, modifiers, x_.root);
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
    escapeGrabbed_ = grab;
}

// Ctrl, Shift, Alt or Super down now: raw events carry no modifier state.
bool X11Input::modifiersHeld() const {
    XkbStateRec state{};
    XkbGetState(x_.display, XkbUseCoreKbd, &state);
    return (state.mods & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask)) != 0;
}

// The toolkit selects device events of XInput 2 on the root: the raw ones are added to what
// this client selects there, and taken away again.
void X11Input::selectRawEvents(bool on) {
    int event = 0;
    int error = 0;
    if (inputOpcode_ < 0 &&
        !XQueryExtension(x_.display, "XInputExtension", &inputOpcode_, &event, &error)) {
        return;
    }
    int count = 0;
    // XISelectEvents replaces this client's whole mask for the device, so the toolkit's present
    // bits are read first and sent back with the change.
    XIEventMask* selected = XIGetSelectedEvents(x_.display, x_.root, &count);
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (int i = 0; selected != nullptr && i < count; ++i) {
        if (selected[i].deviceid == XIAllMasterDevices) {
            std::copy(selected[i].mask,
                      selected[i].mask + std::min<int>(selected[i].mask_len, sizeof(bits)), bits);
        }
    }
    if (selected != nullptr) {
        XFree(selected);
    }
    for (const int raw : {XI_RawKeyPress, XI_RawButtonPress}) {
        if (on) {
            XISetMask(bits, raw);
        } else {
            XIClearMask(bits, raw);
        }
    }
    XIEventMask mask{XIAllMasterDevices, sizeof(bits), bits};
    XISelectEvents(x_.display, x_.root, &mask, 1);
    XFlush(x_.display);
}

void X11Input::watchPastGrabs() {
    if (!watching_) {
        selectRawEvents(true);
        watching_ = inputOpcode_ >= 0;
    }
}

bool X11Input::takeWatchedEscape(const XEvent& event) {
    const XGenericEventCookie& cookie = event.xcookie;
    if (!watching_ || event.type != GenericEvent || cookie.extension != inputOpcode_ ||
        cookie.data == nullptr ||
        (cookie.evtype != XI_RawKeyPress && cookie.evtype != XI_RawButtonPress)) {
        return false;
    }
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    // For a button, detail is a button number, not a keycode: button 9 would otherwise read as
    // keycode 9, Esc on common PC keymaps.
    const KeySym key = cookie.evtype == XI_RawKeyPress
                           ? XkbKeycodeToKeysym(x_.display, static_cast<KeyCode>(raw->detail), 0, 0)
                           : NoSymbol;
    const bool moves =
        key == XK_Up || key == XK_Down || key == XK_Left || key == XK_Right || IsModifierKey(key);
    // Down then Return: Down leaves the watch running, Return ends it with false.
    if (moves) {
        return false;
    }
    watching_ = false;
    selectRawEvents(false);
    // Ctrl+Esc ends the watch as well, yet returns false.
    return key == XK_Escape && !modifiersHeld();
}
