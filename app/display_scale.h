#pragma once

#include "physics/pixel_point.h"

// The DPI of a display at 100 % scaling.
constexpr int DEFAULT_DPI = 96;

// A point of the primary display, scaled to `dpi` (above 0), in the unscaled pixels in which
// a program without DPI awareness measures the screen. Each coordinate becomes
// coordinate x 96 / dpi rounded to the nearest integer, halves away from zero, as Windows'
// MulDiv rounds.
PixelPoint logicalFromPhysical(PixelPoint physical, int dpi);
