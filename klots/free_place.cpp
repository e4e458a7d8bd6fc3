#include "klots/free_place.h"

#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/play_area.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

// A klot's box reaches 7 pixels left and 14 right of its face corner, 9.25 up and 16.25 down
// (assembly_bodies.cpp): boxes this close apart touch.
constexpr int32_t BOX_WIDTH = 21;
constexpr int32_t BOX_HEIGHT = 26;
// Faces that overlap by this much across and down sit inside each other; less is what klots
// pressed together at rest may show, and moving those would move a scene read back again.
constexpr int32_t DEEP = 4;
// Where the faces of a box's klot may lie in the area (play_area.cpp's margins).
constexpr int32_t LEFT_MARGIN = 8;
constexpr int32_t RIGHT_MARGIN = 15;
constexpr int32_t TOP_MARGIN = 10;
constexpr int32_t BOTTOM_MARGIN = 17;
// The search walks squares around the assembly's place, this many pixels apart.
constexpr int32_t SEARCH_STEP = 4;

// What the klots placed so far forbid, pixel by pixel over the area: a face corner at a pixel
// with TOUCHES set would put a box against a placed one, with OVERLAPS set a face deep inside
// one.
class PlacedFaces {
public:
    PlacedFaces(int32_t width, int32_t height)
        : width_(std::max(width, 0)),
          height_(std::max(height, 0)),
          marks_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {}

    void add(PixelPoint p) {
        mark(p, BOX_WIDTH, BOX_HEIGHT, TOUCHES);
        mark(p, GRID_X - DEEP + 1, GRID_Y - DEEP + 1, OVERLAPS);
    }
    bool facesOverlap(PixelPoint p) const { return (at(p) & OVERLAPS) != 0; }
    bool boxesTouch(PixelPoint p) const { return (at(p) & TOUCHES) != 0; }

private:
    static constexpr uint8_t TOUCHES = 1;
    static constexpr uint8_t OVERLAPS = 2;

    // Every pixel less than w across and h down from p, on either side.
    void mark(PixelPoint p, int32_t w, int32_t h, uint8_t bit) {
        const int32_t x0 = std::max(p.x - w + 1, 0);
        const int32_t x1 = std::min(p.x + w - 1, width_ - 1);
        const int32_t y0 = std::max(p.y - h + 1, 0);
        const int32_t y1 = std::min(p.y + h - 1, height_ - 1);
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                marks_[index(x, y)] |= bit;
            }
        }
    }
    uint8_t at(PixelPoint p) const {
        if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_) {
            return 0;
        }
        return marks_[index(p.x, p.y)];
    }
    size_t index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
    }

    int32_t width_;
    int32_t height_;
    std::vector<uint8_t> marks_;
};

struct Room {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    bool holds(PixelPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
};

bool fitsAt(const std::vector<Klot*>& assembly, PixelPoint by, const Room& room,
            const PlacedFaces& placed) {
    for (const Klot* k : assembly) {
        const PixelPoint p{k->pos.x + by.x, k->pos.y + by.y};
        if (!room.holds(p) || placed.boxesTouch(p)) {
            return false;
        }
    }
    return true;
}

// The shifts of one square ring, `ring` search steps out.
template <typename Try>
bool tryRing(int32_t ring, Try tryShift) {
    const int32_t d = ring * SEARCH_STEP;
    for (int32_t t = -d; t <= d; t += SEARCH_STEP) {
        if (tryShift({t, -d}) || tryShift({t, d})) {
            return true;
        }
    }
    for (int32_t t = -d + SEARCH_STEP; t < d; t += SEARCH_STEP) {
        if (tryShift({-d, t}) || tryShift({d, t})) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool moveApartOverlaps(KlotStore& store, const PlayArea& area) {
    const Room room{LEFT_MARGIN, TOP_MARGIN, area.width - RIGHT_MARGIN,
                    area.floorY - BOTTOM_MARGIN};
    const int32_t lastRing = std::max(area.width, area.floorY) / SEARCH_STEP;
    // Assemblies of one size piled on one spot search from the same place: the rings found
    // full for an earlier one are full, or nearly, for the later ones too.
    std::unordered_map<int64_t, int32_t> firstOpenRing;
    PlacedFaces placed(area.width, area.floorY);
    KlotSet seen;
    BodySet bodies;
    bool moved = false;
    for (const auto& klot : store.klots) {
        if (seen.contains(klot.get())) {
            continue;
        }
        const std::vector<Klot*> assembly = assemblyOf(klot.get());
        bool overlaps = false;
        for (Klot* k : assembly) {
            seen.insert(k);
            overlaps = overlaps || placed.facesOverlap(k->pos);
        }
        PixelPoint shift{0, 0};
        if (overlaps) {
            const PixelPoint from = assembly.front()->pos;
            const int64_t origin = ((int64_t{from.x} << 32) ^ (from.y & 0xFFFFFFFF)) * 31 +
                                   static_cast<int64_t>(assembly.size());
            int32_t& ring = firstOpenRing[origin];
            ring = std::max(ring, 1);
            const auto tryShift = [&](PixelPoint by) {
                if (!fitsAt(assembly, by, room, placed)) {
                    return false;
                }
                shift = by;
                return true;
            };
            while (ring <= lastRing && !tryRing(ring, tryShift)) {
                ++ring;
            }
        }
        moved = moved || shift.x != 0 || shift.y != 0;
        for (Klot* k : assembly) {
            if (shift.x != 0 || shift.y != 0) {
                k->pos = {k->pos.x + shift.x, k->pos.y + shift.y};
                k->drawPos = k->pos;
                releaseBodies(k, bodies);
            }
            placed.add(k->pos);
        }
    }
    bodies.destroyAll(store.world);
    return moved;
}
