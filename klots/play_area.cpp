#include "klots/play_area.h"

#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/occupancy.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace {

// From low to high on one axis. Wide positions: a file may place klots a billion pixels off
// screen on either side.
struct Span {
    int64_t low;
    int64_t high;
};

struct Shift {
    int64_t x;
    int64_t y;
};

int32_t shifted(int32_t v, int64_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{v} + by, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The shifts that keep every box of the assembly between the bounds; low above high on an axis
// the assembly is too large for.
struct Shifts {
    Span x;
    Span y;
};

// The rectangle the assembly's face corners span.
struct Extent {
    Span x;
    Span y;
};

Extent extentOf(const std::vector<Klot*>& assembly) {
    Span x{assembly.front()->pos.x, assembly.front()->pos.x};
    Span y{assembly.front()->pos.y, assembly.front()->pos.y};
    for (const Klot* k : assembly) {
        x = {std::min<int64_t>(x.low, k->pos.x), std::max<int64_t>(x.high, k->pos.x)};
        y = {std::min<int64_t>(y.low, k->pos.y), std::max<int64_t>(y.high, k->pos.y)};
    }
    return {x, y};
}

Shifts shiftsInto(const Extent& e, const ScreenRect& room) {
    return {{int64_t{room.left} + BOX_LEFT - e.x.low, int64_t{room.right} - BOX_RIGHT - e.x.high},
            {int64_t{room.top} + BOX_TOP - e.y.low, int64_t{room.bottom} - BOX_BOTTOM - e.y.high}};
}

int64_t gap(Span a, int64_t low, int64_t high) {
    return std::max<int64_t>({0, low - a.high, a.low - high});
}

// The room the assembly's corners are nearest to, the first of equals.
const ScreenRect& nearestRoom(const Extent& e, const std::vector<ScreenRect>& rooms) {
    const ScreenRect* nearest = &rooms.front();
    double best = -1.0;
    for (const ScreenRect& room : rooms) {
        const auto dx = static_cast<double>(gap(e.x, room.left, int64_t{room.right} - 1));
        const auto dy = static_cast<double>(gap(e.y, room.top, int64_t{room.bottom} - 1));
        const double distance = dx * dx + dy * dy;
        if (best < 0.0 || distance < best) {
            best = distance;
            nearest = &room;
        }
    }
    return *nearest;
}

// Every klot's box inside the bounds and clear of the solids.
bool isInside(const std::vector<Klot*>& assembly, const PlayOutline& outline) {
    const ScreenRect& b = outline.bounds;
    for (const Klot* k : assembly) {
        const int64_t left = int64_t{k->pos.x} - BOX_LEFT;
        const int64_t right = int64_t{k->pos.x} + BOX_RIGHT;
        const int64_t top = int64_t{k->pos.y} - BOX_TOP;
        const int64_t bottom = int64_t{k->pos.y} + BOX_BOTTOM;
        if (left < b.left || right > b.right || top < b.top || bottom > b.bottom) {
            return false;
        }
        for (const ScreenRect& s : outline.solids) {
            if (left < s.right && right > s.left && top < s.bottom && bottom > s.top) {
                return false;
            }
        }
    }
    return true;
}

// The least shift inside; one too large for the axis goes to its low end.
int64_t shiftInto(Span shifts) {
    return shifts.low > 0 || shifts.high < shifts.low ? shifts.low
                                                      : std::min<int64_t>(shifts.high, 0);
}

// The nearest shift inside the room where the assembly overlaps no placed klot: the column it
// is brought to, a grid row at a time up towards the ceiling (a stack from the floor up), then
// the columns beside it in turn, nearest first. Where none is free, the nearest inside.
Shift freeShift(const std::vector<Klot*>& assembly, Shifts room, const Occupancy& placed) {
    const Shift nearest{shiftInto(room.x), shiftInto(room.y)};
    const auto freeIn = [&](int64_t x) -> std::optional<Shift> {
        for (int64_t y = nearest.y; y >= room.y.low; y -= GRID_Y) {
            if (!placed.overlaps(assembly, x, y)) {
                return Shift{x, y};
            }
        }
        return std::nullopt;
    };
    for (int64_t step = 0;; step += GRID_X) {
        const int64_t right = nearest.x + step;
        const int64_t left = nearest.x - step;
        const bool rightIn = right <= room.x.high;
        const bool leftIn = step > 0 && left >= room.x.low;
        if (!rightIn && !leftIn) {
            return nearest;
        }
        for (const std::optional<Shift> free :
             {rightIn ? freeIn(right) : std::nullopt, leftIn ? freeIn(left) : std::nullopt}) {
            if (free) {
                return *free;
            }
        }
    }
}

void moveBy(const std::vector<Klot*>& assembly, Shift by, BodySet& bodies) {
    for (Klot* k : assembly) {
        k->pos = {shifted(k->pos.x, by.x), shifted(k->pos.y, by.y)};
        k->drawPos = {shifted(k->drawPos.x, by.x), shifted(k->drawPos.y, by.y)};
        if (k->hasBody()) {
            releaseBodies(k, bodies);
        }
    }
}

}  // namespace

PlayArea PlayArea::of(const PhysicsWorld& world) {
    return {world.outline};
}

void bringInside(KlotStore& store, const PlayArea& area) {
    if (area.outline.rooms.empty()) {
        return;
    }
    KlotSet seen;
    std::vector<std::vector<Klot*>> outside;
    Occupancy placed;
    for (const auto& klot : store.klots) {
        if (seen.contains(klot.get())) {
            continue;
        }
        std::vector<Klot*> assembly = assemblyOf(klot.get());
        for (const Klot* k : assembly) {
            seen.insert(k);
        }
        if (isInside(assembly, area.outline)) {
            placed.add(assembly);
        } else {
            outside.push_back(std::move(assembly));
        }
    }
    BodySet bodies;
    for (const std::vector<Klot*>& assembly : outside) {
        const Extent extent = extentOf(assembly);
        const Shifts room = shiftsInto(extent, nearestRoom(extent, area.outline.rooms));
        moveBy(assembly, freeShift(assembly, room, placed), bodies);
        placed.add(assembly);
    }
    bodies.destroyAll(store.world);
}
