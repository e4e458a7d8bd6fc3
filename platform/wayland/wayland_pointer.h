#pragma once

#include "physics/pixel_point.h"

#include <cstdint>

class WaylandOutput;
class WaylandShell;
struct wl_cursor_image;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

// The seat's pointer over the overlay's surfaces: the input region sends only presses on what
// is drawn, and the compositor's implicit grab keeps motion and release with the pressed
// surface for the whole drag, also outside it. Positions become the frame's pixels by the
// output the surface lies on. Over a klot the pointer shows the cursor theme's hand.
class WaylandPointer {
public:
    WaylandPointer(WaylandShell& shell, wl_seat* seat);
    ~WaylandPointer();
    WaylandPointer(const WaylandPointer&) = delete;
    WaylandPointer& operator=(const WaylandPointer&) = delete;

    // The output under the pointer is gone: its events end.
    void forget(const WaylandOutput& output);

private:
    static void onCapabilities(void* data, wl_seat* seat, uint32_t capabilities);
    static void onSeatName(void*, wl_seat*, const char*);
    static void onEnter(void* data, wl_pointer*, uint32_t serial, wl_surface* surface, int32_t x,
                        int32_t y);
    static void onLeave(void* data, wl_pointer*, uint32_t serial, wl_surface* surface);
    static void onMotion(void* data, wl_pointer*, uint32_t time, int32_t x, int32_t y);
    static void onButton(void* data, wl_pointer*, uint32_t serial, uint32_t time, uint32_t button,
                         uint32_t state);
    static void onAxis(void*, wl_pointer*, uint32_t, uint32_t, int32_t);
    static void onFrame(void*, wl_pointer*);
    static void onAxisSource(void*, wl_pointer*, uint32_t);
    static void onAxisStop(void*, wl_pointer*, uint32_t, uint32_t);
    static void onAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t);
    static void onAxisValue120(void*, wl_pointer*, uint32_t, int32_t);

    // The surface-local position (wl_fixed_t) in the frame's pixels.
    void moveTo(int32_t x, int32_t y);
    // The hand for the pointer that entered with this serial; the theme is read the first
    // time. Where the theme has no hand, the compositor's cursor stays.
    void showHand(uint32_t serial);

    WaylandShell& shell_;
    wl_seat* seat_;
    wl_pointer* pointer_ = nullptr;
    WaylandOutput* over_ = nullptr;
    PixelPoint point_;
    wl_cursor_theme* cursorTheme_ = nullptr;
    const wl_cursor_image* hand_ = nullptr;
    wl_surface* handSurface_ = nullptr;
};
