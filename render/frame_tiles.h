#pragma once

#include "physics/pixel_point.h"
#include "render/device_frame.h"
#include "render/device_scale.h"
#include "render/overlay_window.h"

#include <cstdint>
#include <vector>

// The frame over every monitor, held as one tile per monitor's rectangle: what no monitor
// shows has no pixels, so the buffers follow the monitors' area, not the rectangle around them.
// The tiles are drawn in logical pixels; each has its monitor's device pixels beside it.
struct FrameTiles {
    // The whole frame's size.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<OverlayWindow> tiles;
    // Each tile as its monitor shows it, in the tiles' order.
    std::vector<DeviceFrame> devices;

    // Zeroed tiles for these rectangles (which must not overlap) of a frame of this size, each
    // at its scale (none given: unscaled).
    void resize(int32_t wholeWidth, int32_t wholeHeight, const std::vector<ScreenRect>& rects,
                const std::vector<DeviceScale>& scales = {});
    // The tiles' logical pixels: the device ones follow when each is shown.
    void clear();
};
