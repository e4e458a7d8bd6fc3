#include "klots/play_area.h"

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
struct Room {
    Span x;
    Span y;
};

Room roomFor(const std::vector<Klot*>& assembly, const PlayArea& area) {
    Span x{assembly.front()->pos.x, assembly.front()->pos.x};
    Span y{assembly.front()->pos.y, assembly.front()->pos.y};
    for (const Klot* k : assembly) {
        x = {std::min<int64_t>(x.low, k->pos.x), std::max<int64_t>(x.high, k->pos.x)};
        y = {std::min<int64_t>(y.low, k->pos.y), std::max<int64_t>(y.high, k->pos.y)};
    }
    return {{BOX_LEFT - x.low, int64_t{area.width} - BOX_RIGHT - x.high},
            {BOX_TOP - y.low, int64_t{area.floorY} - BOX_BOTTOM - y.high}};
}

// The least shift inside; one too large for the axis goes to its low end.
int64_t shiftInto(Span shifts) {
    return shifts.low > 0 || shifts.high < shifts.low ? shifts.low
                                                      : std::min<int64_t>(shifts.high, 0);
}

// The nearest shift inside the room where the assembly overlaps no placed klot: the column it
// is brought to, a grid row at a time up towards the ceiling (a stack from the floor up), then
// the columns beside it in turn, nearest first. Where none is free, the nearest inside.
Shift freeShift(const std::vector<Klot*>& assembly, Room room, const Occupancy& placed) {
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
            k->releaseBodies(bodies);
        }
    }
}

}  // namespace

PlayArea PlayArea::of(const PhysicsWorld& world) {
    return {world.screenWidth, world.screenHeight - world.floorHeight};
}

void bringInside(KlotStore& store, const PlayArea& area) {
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
        const Room room = roomFor(assembly, area);
        if (shiftInto(room.x) != 0 || shiftInto(room.y) != 0) {
            outside.push_back(std::move(assembly));
        } else {
            placed.add(assembly);
        }
    }
    BodySet bodies;
    for (const std::vector<Klot*>& assembly : outside) {
        moveBy(assembly, freeShift(assembly, roomFor(assembly, area), placed), bodies);
        placed.add(assembly);
    }
    bodies.destroyAll(store.world);
}
