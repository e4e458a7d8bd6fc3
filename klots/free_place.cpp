#include "klots/free_place.h"

#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/play_area.h"

#include <algorithm>
#include <limits>

namespace {

// A klot's box reaches 7 pixels left and 14 right of its face corner, 9.25 up and 16.25 down
// (assembly_bodies.cpp): boxes this close apart touch.
constexpr int32_t BOX_WIDTH = 21;
constexpr int32_t BOX_HEIGHT = 26;
// Faces that overlap by this much across and down sit inside each other; less is what klots
// pressed together at rest may show, and moving those would move a scene read back again.
constexpr int32_t DEEP = 4;
// The search walks squares around the assembly's place, this many pixels apart.
constexpr int32_t SEARCH_STEP = 4;

// A face corner at a pixel with TOUCHES set would put a box against a placed one, with
// OVERLAPS set a face deep inside one, with OUTSIDE set a box beyond the bounds or in a solid.
constexpr uint8_t TOUCHES = 1;
constexpr uint8_t OVERLAPS = 2;
constexpr uint8_t OUTSIDE = 4;

int32_t shifted(int32_t v, int64_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{v} + by, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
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

// A box overlaps a solid when its corner lies less than the margins beyond the solid's edges.
FreePlaces::FreePlaces(const PlayArea& area)
    : bounds_(area.outline.bounds),
      width_(std::max(bounds_.width(), 0)),
      height_(std::max(bounds_.height(), 0)),
      lastRing_(std::max(width_, height_) / SEARCH_STEP),
      marks_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0) {
    for (const ScreenRect& s : area.outline.solids) {
        for (int64_t y = int64_t{s.top} - BOTTOM_MARGIN + 1; y < int64_t{s.bottom} + TOP_MARGIN;
             ++y) {
            for (int64_t x = int64_t{s.left} - RIGHT_MARGIN + 1; x < int64_t{s.right} + LEFT_MARGIN;
                 ++x) {
                if (x >= bounds_.left && x < bounds_.right && y >= bounds_.top &&
                    y < bounds_.bottom) {
                    marks_[static_cast<size_t>((y - bounds_.top) * width_ + (x - bounds_.left))] |=
                        OUTSIDE;
                }
            }
        }
    }
}

void FreePlaces::add(const std::vector<Klot*>& assembly) {
    for (const Klot* k : assembly) {
        mark(k->pos.x, k->pos.y, BOX_WIDTH, BOX_HEIGHT, TOUCHES);
        mark(k->pos.x, k->pos.y, GRID_X - DEEP + 1, GRID_Y - DEEP + 1, OVERLAPS);
    }
}

bool FreePlaces::inside(const std::vector<Klot*>& assembly) const {
    return std::none_of(assembly.begin(), assembly.end(),
                        [this](const Klot* k) { return (at(k->pos.x, k->pos.y) & OUTSIDE) != 0; });
}

bool FreePlaces::overlapsDeeply(const std::vector<Klot*>& assembly) const {
    return std::any_of(assembly.begin(), assembly.end(),
                       [this](const Klot* k) { return (at(k->pos.x, k->pos.y) & OVERLAPS) != 0; });
}

bool FreePlaces::fitsAt(const std::vector<Klot*>& assembly, PixelPoint by) const {
    return std::none_of(assembly.begin(), assembly.end(), [this, by](const Klot* k) {
        return (at(int64_t{k->pos.x} + by.x, int64_t{k->pos.y} + by.y) & (TOUCHES | OUTSIDE)) != 0;
    });
}

std::optional<PixelPoint> FreePlaces::nearestFit(const std::vector<Klot*>& assembly) {
    const PixelPoint from = assembly.front()->pos;
    const int64_t origin = ((int64_t{from.x} << 32) ^ (from.y & 0xFFFFFFFF)) * 31 +
                           static_cast<int64_t>(assembly.size());
    int32_t& ring = firstOpenRing_[origin];
    ring = std::max(ring, 1);
    std::optional<PixelPoint> found;
    const auto tryShift = [&](PixelPoint by) {
        if (!fitsAt(assembly, by)) {
            return false;
        }
        found = by;
        return true;
    };
    while (ring <= lastRing_ && !tryRing(ring, tryShift)) {
        ++ring;
    }
    return found;
}

// The pixels where a box is inside the bounds: its corner the margins in from each edge.
uint8_t FreePlaces::at(int64_t x, int64_t y) const {
    if (x < int64_t{bounds_.left} + LEFT_MARGIN || x > int64_t{bounds_.right} - RIGHT_MARGIN ||
        y < int64_t{bounds_.top} + TOP_MARGIN || y > int64_t{bounds_.bottom} - BOTTOM_MARGIN) {
        return OUTSIDE;
    }
    return marks_[static_cast<size_t>((y - bounds_.top) * width_ + (x - bounds_.left))];
}

void FreePlaces::mark(int64_t x, int64_t y, int32_t w, int32_t h, uint8_t bit) {
    const int64_t x0 = std::max<int64_t>(x - w + 1 - bounds_.left, 0);
    const int64_t x1 = std::min<int64_t>(x + w - 1 - bounds_.left, int64_t{width_} - 1);
    const int64_t y0 = std::max<int64_t>(y - h + 1 - bounds_.top, 0);
    const int64_t y1 = std::min<int64_t>(y + h - 1 - bounds_.top, int64_t{height_} - 1);
    for (int64_t row = y0; row <= y1; ++row) {
        for (int64_t column = x0; column <= x1; ++column) {
            marks_[static_cast<size_t>(row * width_ + column)] |= bit;
        }
    }
}

void moveAssembly(const std::vector<Klot*>& assembly, int64_t dx, int64_t dy, BodySet& bodies) {
    for (Klot* k : assembly) {
        k->pos = {shifted(k->pos.x, dx), shifted(k->pos.y, dy)};
        k->drawPos = {shifted(k->drawPos.x, dx), shifted(k->drawPos.y, dy)};
        if (k->hasBody()) {
            releaseBodies(k, bodies);
        }
    }
}

bool moveApartOverlaps(KlotStore& store, const PlayArea& area) {
    FreePlaces places(area);
    KlotSet seen;
    BodySet bodies;
    bool moved = false;
    for (const auto& klot : store.klots) {
        if (seen.contains(klot.get())) {
            continue;
        }
        const std::vector<Klot*> assembly = assemblyOf(klot.get());
        for (const Klot* k : assembly) {
            seen.insert(k);
        }
        if (places.overlapsDeeply(assembly)) {
            if (const std::optional<PixelPoint> by = places.nearestFit(assembly)) {
                moveAssembly(assembly, by->x, by->y, bodies);
                moved = moved || by->x != 0 || by->y != 0;
            }
        }
        places.add(assembly);
    }
    bodies.destroyAll(store.world);
    return moved;
}
