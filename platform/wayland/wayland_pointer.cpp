/*
 * Turns the seat's pointer events into calls on the scene, in the frame's pixels. The seat's
 * capabilities create and drop the pointer object. An enter event finds the output under the
 * surface, stores the position and sets the hand cursor; motion and button events then reach the
 * scene as long as over_ names an output and the scene has started. The callbacks find their
 * object through the listener's data pointer, so it has to stay at its address while the listeners
 * are attached.
 */
#include "platform/wayland/wayland_pointer.h"

#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/wayland/wayland_shell.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>
#include <wayland-cursor.h>

#include <cstdlib>

#include <optional>

WaylandPointer::WaylandPointer(WaylandShell& shell, wl_seat* seat) : shell_(shell), seat_(seat) {
    static const wl_seat_listener listener{onCapabilities, onSeatName};
    wl_seat_add_listener(seat_, &listener, this);
}

// The cursor surface goes before the theme, which owns the buffer attached to it. The seat belongs
// to the shell and is left alone.
WaylandPointer::~WaylandPointer() {
    if (pointer_ != nullptr) {
        wl_pointer_destroy(pointer_);
    }
    if (handSurface_ != nullptr) {
        wl_surface_destroy(handSurface_);
    }
    if (cursorTheme_ != nullptr) {
        wl_cursor_theme_destroy(cursorTheme_);
    }
}

void WaylandPointer::showHand(uint32_t serial) {
    if (cursorTheme_ == nullptr) {
        const char* size = std::getenv("XCURSOR_SIZE");
        // atoi gives 0 for text that is not a number: XCURSOR_SIZE=32 asks for 32, while an unset
        // or unreadable value asks for 24.
        const int pixels = size != nullptr ? std::atoi(size) : 0;
        cursorTheme_ = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), pixels > 0 ? pixels : 24,
                                            shell_.globals().shm);
        wl_cursor* hand = nullptr;
        // Themes name the hand differently; the first name found wins.
        for (const char* name : {"hand2", "pointer", "hand1"}) {
            if (hand == nullptr && cursorTheme_ != nullptr) {
                hand = wl_cursor_theme_get_cursor(cursorTheme_, name);
            }
        }
        if (hand != nullptr && hand->image_count > 0) {
            // hand_ points into the theme's memory, so the theme must stay loaded as long as the
            // hand is used.
            hand_ = hand->images[0];
            handSurface_ = wl_compositor_create_surface(shell_.globals().compositor);
            wl_surface_attach(handSurface_, wl_cursor_image_get_buffer(hand->images[0]), 0, 0);
            wl_surface_damage_buffer(handSurface_, 0, 0, static_cast<int32_t>(hand_->width),
                                     static_cast<int32_t>(hand_->height));
            wl_surface_commit(handSurface_);
        }
    }
    if (hand_ != nullptr) {
        wl_pointer_set_cursor(pointer_, serial, handSurface_,
                              static_cast<int32_t>(hand_->hotspot_x),
                              static_cast<int32_t>(hand_->hotspot_y));
    }
}

// The shell calls this before it destroys the output, as over_ is a bare pointer that later events
// would follow.
void WaylandPointer::forget(const WaylandOutput& output) {
    if (over_ == &output) {
        over_ = nullptr;
    }
}

void WaylandPointer::onCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<WaylandPointer*>(data);
    const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    // Capabilities can be announced repeatedly; the null checks keep a second announcement from
    // making a second pointer.
    if (has && self->pointer_ == nullptr) {
        self->pointer_ = wl_seat_get_pointer(seat);
        static const wl_pointer_listener listener{
            onEnter, onLeave,      onMotion,   onButton,       onAxis,
            onFrame, onAxisSource, onAxisStop, onAxisDiscrete, onAxisValue120};
        wl_pointer_add_listener(self->pointer_, &listener, self);
    } else if (!has && self->pointer_ != nullptr) {
        wl_pointer_destroy(self->pointer_);
        self->pointer_ = nullptr;
        self->over_ = nullptr;
    }
}

// libwayland ends the process on an event whose listener entry is null, so unused events need
// empty handlers.
void WaylandPointer::onSeatName(void*, wl_seat*, const char*) {}

// The caller makes sure over_ is set. wl_fixed_t holds 256 steps per pixel: x = 2688 is 10.5 and
// becomes 10, so on an output that starts at 1920 in the frame the point lies at 1930.
void WaylandPointer::moveTo(int32_t x, int32_t y) {
    const ScreenRect& at = over_->overlay().inFrame();
    point_ = {at.left + wl_fixed_to_int(x), at.top + wl_fixed_to_int(y)};
}

void WaylandPointer::onEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface,
                             int32_t x, int32_t y) {
    auto* self = static_cast<WaylandPointer*>(data);
    self->over_ = self->shell_.outputOfSurface(surface);
    if (self->over_ != nullptr) {
        // Button events carry no position, so a press that follows the enter without a motion uses
        // the point stored here.
        self->moveTo(x, y);
        self->showHand(serial);
    }
}

void WaylandPointer::onLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<WaylandPointer*>(data)->over_ = nullptr;
}

void WaylandPointer::onMotion(void* data, wl_pointer*, uint32_t, int32_t x, int32_t y) {
    auto* self = static_cast<WaylandPointer*>(data);
    if (self->over_ == nullptr || self->shell_.scene() == nullptr) {
        return;
    }
    self->moveTo(x, y);
    self->shell_.scene()->onPointer(PointerEvent::Move, self->point_);
}

void WaylandPointer::onButton(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                              uint32_t state) {
    auto* self = static_cast<WaylandPointer*>(data);
    if (self->over_ == nullptr || self->shell_.scene() == nullptr) {
        return;
    }
    const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    // Stays empty for buttons other than left and right, which the scene never hears of.
    std::optional<PointerEvent> event;
    if (button == BTN_LEFT) {
        event = down ? PointerEvent::LeftDown : PointerEvent::LeftUp;
    } else if (button == BTN_RIGHT) {
        event = down ? PointerEvent::RightDown : PointerEvent::RightUp;
    }
    if (event) {
        self->shell_.scene()->onPointer(*event, self->point_);
    }
}

void WaylandPointer::onAxis(void*, wl_pointer*, uint32_t, uint32_t, int32_t) {}
void WaylandPointer::onFrame(void*, wl_pointer*) {}
void WaylandPointer::onAxisSource(void*, wl_pointer*, uint32_t) {}
void WaylandPointer::onAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void WaylandPointer::onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void WaylandPointer::onAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}
