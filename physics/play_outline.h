#pragma once

#include "physics/pixel_point.h"

#include <vector>

// The screen the world spans, in screen pixels: the rectangle around every monitor, the rooms
// klots may be in (each monitor from its top edge down to its floor) and the solid rest, which
// no monitor shows or which lies below a floor.
struct PlayOutline {
    ScreenRect bounds;
    // The primary's first.
    std::vector<ScreenRect> rooms;
    // The parts of bounds in no room, as few rectangles as columns of equal rooms allow.
    std::vector<ScreenRect> solids;
};

// Rooms outside bounds are cut to it.
PlayOutline outlineOf(const ScreenRect& bounds, std::vector<ScreenRect> rooms);
