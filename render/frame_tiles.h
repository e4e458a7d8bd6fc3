#pragma once

#include "physics/pixel_point.h"
#include "render/overlay_window.h"

#include <cstdint>
#include <vector>

// The frame over every monitor, held as one tile per monitor's rectangle: what no monitor
// shows has no pixels, so the buffers follow the monitors' area, not the rectangle around them.
struct FrameTiles {
    // The whole frame's size.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<OverlayWindow> tiles;

    // Zeroed tiles for these rectangles (which must not overlap) of a frame of this size.
    void resize(int32_t wholeWidth, int32_t wholeHeight, const std::vector<ScreenRect>& rects);
    void clear();
};
