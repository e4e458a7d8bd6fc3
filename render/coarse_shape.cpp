/*
 * Measures how many rectangles the covered pixels of a frame make, and coarsens that shape to
 * whole cells by raising alpha in a surface. Coverage is read from the HitMap, so the map must
 * already hold the frame in question; filling changes the surface but not the map. Cells are
 * counted from the area's left and top, which is why the area should come from alignedToCells
 * first.
 */
#include "render/coarse_shape.h"

#include "render/hit_map.h"
#include "render/overlay_window.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

size_t bandedRectangleCount(const HitMap& map, const ScreenRect& area) {
    using Runs = std::vector<std::pair<int32_t, int32_t>>;
    Runs above;
    Runs row;
    // One row before the area, so that the first step of the loop below closes no row.
    int32_t rowY = area.top - 1;
    size_t count = 0;
    const auto endRow = [&]() {
        // Runs are counted when a row ends and differs from the one above: rows {2-5, 8-9}, the
        // same again, then {2-5} add 2, 0 and 1. An empty row adds 0 but still replaces above.
        if (row != above) {
            count += row.size();
        }
        above.swap(row);
        row.clear();
    };
    map.forEachRun(area, [&](int32_t y, int32_t x0, int32_t x1) {
        // Rows without a run between two with runs end a band too.
        while (rowY < y) {
            if (rowY >= area.top) {
                endRow();
            }
            ++rowY;
        }
        row.emplace_back(x0, x1);
    });
    // No later run closes the last row, so it is closed here; without any runs this adds 0.
    endRow();
    return count;
}

ScreenRect alignedToCells(const ScreenRect& area, int32_t width, int32_t height) {
    const auto down = [](int32_t v) { return std::max(v, 0) / SHAPE_CELL * SHAPE_CELL; };
    const auto up = [](int32_t v, int32_t limit) {
        // With cells of 8, a right edge of 13 becomes 16, or the limit if that is smaller, so the
        // last cell may be cut short.
        return std::min((std::max(v, 0) + SHAPE_CELL - 1) / SHAPE_CELL * SHAPE_CELL, limit);
    };
    return {down(area.left), down(area.top), up(area.right, width), up(area.bottom, height)};
}

void fillCoveredCells(const HitMap& map, PixelPoint origin, const ScreenRect& area,
                      const FrameBuffer& surface) {
    // Premultiplied black at the least alpha: no colour shows, but the pixel counts as shown.
    constexpr uint8_t FAINTEST[4] = {0, 0, 0, 1};
    const int32_t right = std::min(area.right, surface.width);
    const int32_t bottom = std::min(area.bottom, surface.height);
    if (area.left >= right) {
        return;
    }
    std::vector<bool> covered(
        static_cast<size_t>((right - area.left + SHAPE_CELL - 1) / SHAPE_CELL));
    for (int32_t top = area.top; top < bottom; top += SHAPE_CELL) {
        const int32_t cellBottom = std::min(top + SHAPE_CELL, bottom);
        std::fill(covered.begin(), covered.end(), false);
        const ScreenRect cellRow{origin.x + area.left, origin.y + top, origin.x + right,
                                 origin.y + cellBottom};
        map.forEachRun(cellRow, [&](int32_t, int32_t x0, int32_t x1) {
            // x1 is exclusive, hence the - 1: a run from 6 to 9 touches columns 6 to 8, so cells 0
            // and 1.
            for (int32_t cell = (x0 - cellRow.left) / SHAPE_CELL;
                 cell <= (x1 - 1 - cellRow.left) / SHAPE_CELL; ++cell) {
                covered[static_cast<size_t>(cell)] = true;
            }
        });
        for (int32_t y = top; y < cellBottom; ++y) {
            uint8_t* line = surface.bits + static_cast<ptrdiff_t>(y) * surface.stride;
            for (size_t cell = 0; cell < covered.size(); ++cell) {
                if (!covered[cell]) {
                    continue;
                }
                const int32_t x0 = area.left + static_cast<int32_t>(cell) * SHAPE_CELL;
                for (int32_t x = x0; x < std::min(x0 + SHAPE_CELL, right); ++x) {
                    uint8_t* pixel = line + 4 * x;
                    // Pixels that already have some alpha keep their bytes.
                    if (pixel[3] == 0) {
                        std::memcpy(pixel, FAINTEST, sizeof(FAINTEST));
                    }
                }
            }
        }
    }
}
