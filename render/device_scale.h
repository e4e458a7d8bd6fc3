#pragma once

#include "physics/pixel_point.h"

#include <cstdint>

// How many device pixels a monitor shows per logical pixel, in percent: 100 is one for one,
// 125 five for four. The world, the files and the commands keep logical pixels; a monitor's
// device pixels show them through one mapping shared by the drawing, the hit test and the
// input, so that a press lands on exactly the pixel drawn under it.
struct DeviceScale {
    int32_t percent = 100;

    bool unscaled() const { return percent == 100; }
    // The logical pixel that device pixel d shows: the one under its centre.
    int32_t logicalOf(int32_t device) const;
    // The first device pixel that shows logical pixel `logical` or one right of (below) it.
    int32_t deviceOf(int32_t logical) const;
    // The device pixels that show the logical rectangle, and the logical pixels that the
    // device rectangle shows.
    ScreenRect deviceOf(const ScreenRect& logical) const;
    ScreenRect logicalOf(const ScreenRect& device) const;
    PixelPoint logicalOf(PixelPoint device) const;

    friend bool operator==(DeviceScale, DeviceScale) = default;
};
