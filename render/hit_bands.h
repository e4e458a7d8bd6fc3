#pragma once

#include "physics/pixel_point.h"
#include "render/hit_map.h"

#include <vector>

// The covered pixels of the area as rectangles in bands, top to bottom and left to right:
// rows with the same runs are joined into one band, so a resting row of klots costs a few
// rectangles, not one per pixel row. Input regions and shapes are built from them.
std::vector<ScreenRect> hitBandsOf(const HitMap& map, const ScreenRect& area);
