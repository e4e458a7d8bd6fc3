#pragma once

#include "physics/pixel_point.h"
#include "render/device_scale.h"
#include "render/overlay_window.h"

#include <cstdint>
#include <vector>

// One tile's frame as its monitor shows it, in device pixels: each a copy of the logical pixel
// it shows (DeviceScale's mapping), so that every edge stays sharp at any scale and a klot's
// drawn edge is the hit test's. Unscaled, it is the tile's own frame and copies nothing.
class DeviceFrame {
public:
    // For the tile (its logical rectangle of the whole frame) at this scale, all transparent.
    void resize(const OverlayWindow& tile, DeviceScale scale);
    DeviceScale scale() const { return scale_; }
    // Where the tile's device pixels lie among the whole frame's at this scale.
    const ScreenRect& rect() const { return rect_; }
    // Brings the device pixels that show `area` (the whole frame's logical pixels, inside the
    // tile) up to the tile's frame: those pixels, in the tile's own device pixels.
    ScreenRect show(const OverlayWindow& tile, const ScreenRect& area);
    const FrameBuffer& frame(const OverlayWindow& tile) const {
        return scale_.unscaled() ? tile.frame : frame_;
    }

private:
    DeviceScale scale_;
    ScreenRect rect_;
    FrameBuffer frame_;
    std::vector<uint8_t> pixels_;
    // For each device column and row, the tile's own logical column and row it shows.
    std::vector<int32_t> columns_;
    std::vector<int32_t> rows_;
};
