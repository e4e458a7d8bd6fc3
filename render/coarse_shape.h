#pragma once

#include "physics/pixel_point.h"

#include <cstddef>
#include <cstdint>

class HitMap;
struct FrameBuffer;

// A window system that shapes a window from its pixels may take only so many rectangles:
// Wine sends a layered window's shape to the X server in one request of at most about 32,000,
// and a longer one ends the process with an X error. These measure the shape a frame makes and
// make a coarser one of fewer rectangles, at the price of pixels near the klots that show
// though nothing is drawn there (Wine, which does not blend them, shows them black).

// The rectangles of the covered pixels inside area (the frame's pixels) as a Y-X banded region
// has them: each run of a row, rows with the same runs as the row above counting once.
size_t bandedRectangleCount(const HitMap& map, const ScreenRect& area);

// The side of a cell of the coarse shape: a 1920 x 1080 screen holds 240 x 135 of them, so the
// coarse shape has at most 120 rectangles in each of 135 bands.
constexpr int32_t SHAPE_CELL = 8;
// The area widened to whole cells, inside a screen of width x height.
ScreenRect alignedToCells(const ScreenRect& area, int32_t width, int32_t height);
// Gives every fully transparent pixel of a tile's surface inside area (the tile's pixels,
// aligned to cells) the least alpha where its cell holds a covered pixel: the shape is then made
// of whole cells. The tile begins at origin in the frame's pixels.
void fillCoveredCells(const HitMap& map, PixelPoint origin, const ScreenRect& area,
                      const FrameBuffer& surface);
