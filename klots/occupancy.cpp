/*
 * Tells whether an assembly, shifted by an offset, would overlap the boxes of those added before
 * it. Corners are hashed by 32-pixel cell, so a query compares each klot only with corners in
 * nearby cells, not with every klot placed.
 */
#include "klots/occupancy.h"

#include "klots/klot.h"

#include <cstdlib>

namespace {

constexpr int32_t CELL = 32;
static_assert(CELL >= BOX_LEFT + BOX_RIGHT && CELL >= BOX_TOP + BOX_BOTTOM);

// Rounds down for negatives too: -1 gives (-1 - 31) / 32 = -1, where plain division would give 0
// and make that cell double width.
int64_t cellOf(int32_t v) {
    const int64_t wide = v;
    return (wide >= 0 ? wide : wide - (CELL - 1)) / CELL;
}

// The row is cut to 32 bits first; a negative one would otherwise sign-extend over the column's
// half.
uint64_t keyOf(int64_t column, int64_t row) {
    return (static_cast<uint64_t>(column) << 32) ^ static_cast<uint32_t>(row);
}

// Strict, so corners 23 pixels apart across only touch; widened, so the difference cannot
// overflow.
bool boxesMeet(PixelPoint a, PixelPoint b) {
    return std::llabs(int64_t{a.x} - b.x) < BOX_LEFT + BOX_RIGHT &&
           std::llabs(int64_t{a.y} - b.y) < BOX_TOP + BOX_BOTTOM;
}

// The moved corner stays inside 32 bits: only places inside a room are tried.
PixelPoint shiftedBy(PixelPoint p, int64_t dx, int64_t dy) {
    return {static_cast<int32_t>(p.x + dx), static_cast<int32_t>(p.y + dy)};
}

}  // namespace

void Occupancy::add(const std::vector<Klot*>& assembly, int64_t dx, int64_t dy) {
    for (const Klot* k : assembly) {
        const PixelPoint p = shiftedBy(k->pos, dx, dy);
        cells_[keyOf(cellOf(p.x), cellOf(p.y))].push_back(p);
    }
}

bool Occupancy::overlaps(const std::vector<Klot*>& assembly, int64_t dx, int64_t dy) const {
    for (const Klot* k : assembly) {
        const PixelPoint p = shiftedBy(k->pos, dx, dy);
        for (int64_t column = cellOf(p.x) - 1; column <= cellOf(p.x) + 1; ++column) {
            for (int64_t row = cellOf(p.y) - 1; row <= cellOf(p.y) + 1; ++row) {
                const auto cell = cells_.find(keyOf(column, row));
                if (cell == cells_.end()) {
                    continue;
                }
                for (const PixelPoint q : cell->second) {
                    if (boxesMeet(p, q)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}
