#include "platform/wayland/wayland_pointer.h"

#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/wayland/wayland_shell.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <optional>

WaylandPointer::WaylandPointer(WaylandShell& shell, wl_seat* seat) : shell_(shell), seat_(seat) {
    static const wl_seat_listener listener{onCapabilities, onSeatName};
    wl_seat_add_listener(seat_, &listener, this);
}

WaylandPointer::~WaylandPointer() {
    if (pointer_ != nullptr) {
        wl_pointer_destroy(pointer_);
    }
}

void WaylandPointer::forget(const WaylandOutput& output) {
    if (over_ == &output) {
        over_ = nullptr;
    }
}

void WaylandPointer::onCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
    auto* self = static_cast<WaylandPointer*>(data);
    const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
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

void WaylandPointer::onSeatName(void*, wl_seat*, const char*) {}

void WaylandPointer::moveTo(int32_t x, int32_t y) {
    const ScreenRect& at = over_->overlay().inFrame();
    point_ = {at.left + wl_fixed_to_int(x), at.top + wl_fixed_to_int(y)};
}

void WaylandPointer::onEnter(void* data, wl_pointer*, uint32_t, wl_surface* surface, int32_t x,
                             int32_t y) {
    auto* self = static_cast<WaylandPointer*>(data);
    self->over_ = self->shell_.outputOfSurface(surface);
    if (self->over_ != nullptr) {
        self->moveTo(x, y);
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
