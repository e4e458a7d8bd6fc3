#pragma once

#include "physics/pixel_point.h"

#include <vector>

// The DPI of a display at 100 % scaling.
constexpr int DEFAULT_DPI = 96;

// A point of a display scaled to `dpi` (above 0), in the unscaled pixels in which a program
// without DPI awareness measures the screen. Each coordinate becomes
// coordinate x 96 / dpi rounded to the nearest integer, halves away from zero, as Windows'
// MulDiv rounds.
PixelPoint logicalFromPhysical(PixelPoint physical, int dpi);

// A monitor as the mouse hook sees it, in physical pixels, and where its top-left corner lies
// in the unscaled pixels of the program.
struct ScaledMonitor {
    ScreenRect physical;
    PixelPoint logicalOrigin;
    int dpi = DEFAULT_DPI;
};

// A physical point of a screen whose monitors may each have their own scaling: its offset from
// the top-left corner of the monitor that holds it (else the first; none, the point as it is)
// scaled by that monitor's dpi, from that corner's unscaled place.
PixelPoint logicalFromPhysical(PixelPoint physical, const std::vector<ScaledMonitor>& monitors);
