#pragma once

#include "app/overlay_layer.h"
#include "physics/pixel_point.h"
#include "platform/wayland/wayland_shm_buffer.h"
#include "render/device_scale.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

class Scene;
class WaylandShell;
struct wl_callback;
struct wl_output;
struct wl_region;
struct wl_surface;
struct zwlr_layer_surface_v1;

// The overlay on one output: a layer-shell surface on the overlay layer, anchored to every
// edge, over the panels (exclusive zone -1), never taking the keyboard. It shows the output's
// part of the scene's frame in buffers of the output's device pixels (the tile's at its scale,
// a whole number) and takes presses only where the frame has something drawn (the input
// region, in the surface's logical pixels, follows the hit map). Each present copies what changed
// into a buffer the compositor does not hold, with what that buffer missed since it was last
// written, and damages only the changed rectangle.
class OverlaySurface {
public:
    OverlaySurface(WaylandShell& shell, wl_output* output);
    ~OverlaySurface();
    OverlaySurface(const OverlaySurface&) = delete;
    OverlaySurface& operator=(const OverlaySurface&) = delete;

    // Where the output lies in the scene's frame: in that tile, at this rectangle of the whole
    // frame's pixels. The whole surface is shown anew.
    void place(const Scene& scene, size_t tile, const ScreenRect& inFrame);
    size_t tile() const { return tile_; }
    const ScreenRect& inFrame() const { return inFrame_; }
    wl_surface* surface() const { return surface_; }

    // Whether the compositor lets the surface change its layer.
    bool canMoveBelow() const;
    // Moved below the windows and back, or hidden and shown again.
    void stand(OverlayStanding standing);

    // The part of the frame (the whole frame's pixels) that changed: shown as soon as the
    // surface has a buffer to spare.
    void show(const ScreenRect& changedInFrame);
    // A frame asked for and not yet drawn by the compositor, and since when.
    bool framePending() const { return frameCallback_ != nullptr; }
    std::chrono::steady_clock::time_point frameAskedAt() const { return frameAskedAt_; }

private:
    static void onConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial,
                            uint32_t width, uint32_t height);
    static void onClosed(void* data, zwlr_layer_surface_v1* layer);
    static void onFrameDone(void* data, wl_callback* callback, uint32_t time);

    // Every buffer and the input region made anew from the frame.
    void showAnew();
    // Presents what is pending, when configured and a buffer is free.
    void flush();
    ShmBuffer* freeBuffer();
    void copyFromFrame(ShmBuffer& buffer, const ScreenRect& local) const;
    // The tile's scale, and the buffers' size in device pixels.
    DeviceScale scale() const;
    int32_t bufferWidth() const { return scale().deviceOf(width_); }
    int32_t bufferHeight() const { return scale().deviceOf(height_); }
    void updateInputRegion(const ScreenRect& local);

    WaylandShell& shell_;
    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    // Kept for the surface's life: each present changes only the changed rectangle of it.
    wl_region* inputRegion_ = nullptr;
    wl_callback* frameCallback_ = nullptr;
    std::chrono::steady_clock::time_point frameAskedAt_;
    const Scene* scene_ = nullptr;
    size_t tile_ = 0;
    ScreenRect inFrame_;
    // The size the compositor gave, in logical pixels; zero until it has.
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<std::unique_ptr<ShmBuffer>> buffers_;
    // What changed and is not yet shown, in the buffers' pixels.
    ScreenRect pending_;
    OverlayStanding standing_ = OverlayStanding::AboveAll;
};
