#include "klots/play_area.h"

#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Where a klot's face corner comes to rest against each bound: its box reaches 7 pixels left,
// 14 right, 9.25 up and 16.25 down from the corner (assembly_bodies.cpp, bodyPointFor), and
// the skins Box2D 2.4 gives every polygon keep about one pixel more between box and bound.
constexpr int32_t LEFT_MARGIN = 8;
constexpr int32_t RIGHT_MARGIN = 15;
constexpr int32_t TOP_MARGIN = 10;
constexpr int32_t BOTTOM_MARGIN = 17;

// The face corners of an assembly span [low, high] on one axis; the room is [first, last].
// Wide positions: a file may place klots a billion pixels off screen on either side.
struct Span {
    int64_t low;
    int64_t high;
};

// A span longer than the room is brought as far in as it fits: against the end of the room
// on the side where its middle lies, or on the y axis to its bottom (the floor), so that part
// of it shows.
enum class TooLong { SideOfItsMiddle, LastEnd };

int64_t shiftInto(Span span, int64_t first, int64_t last, TooLong tooLong) {
    if (span.high - span.low > last - first) {
        const bool pastTheMiddle = span.low + span.high > first + last;
        if (tooLong == TooLong::LastEnd || pastTheMiddle) {
            return last - span.high;
        }
        return first - span.low;
    }
    if (span.low < first) {
        return first - span.low;
    }
    if (span.high > last) {
        return last - span.high;
    }
    return 0;
}

struct Shift {
    int64_t x;
    int64_t y;
};

int32_t shifted(int32_t v, int64_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(
        int64_t{v} + by, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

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

Shift shiftInside(const std::vector<Klot*>& assembly, const PlayArea& area) {
    const auto [x, y] = extentOf(assembly);
    return {shiftInto(x, LEFT_MARGIN, int64_t{area.width} - RIGHT_MARGIN, TooLong::SideOfItsMiddle),
            shiftInto(y, TOP_MARGIN, int64_t{area.floorY} - BOTTOM_MARGIN, TooLong::LastEnd)};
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

bool largerThan(const std::vector<Klot*>& assembly, const PlayArea& area) {
    const auto [x, y] = extentOf(assembly);
    return x.high - x.low > int64_t{area.width} - RIGHT_MARGIN - LEFT_MARGIN ||
           y.high - y.low > int64_t{area.floorY} - BOTTOM_MARGIN - TOP_MARGIN;
}

PlayArea PlayArea::of(const PhysicsWorld& world) {
    return {world.screenWidth, world.screenHeight - world.floorHeight};
}

void bringInside(KlotStore& store, const PlayArea& area) {
    KlotSet seen;
    BodySet bodies;
    for (const auto& klot : store.klots) {
        if (seen.contains(klot.get())) {
            continue;
        }
        const std::vector<Klot*> assembly = assemblyOf(klot.get());
        for (const Klot* k : assembly) {
            seen.insert(k);
        }
        const Shift by = shiftInside(assembly, area);
        if (by.x != 0 || by.y != 0) {
            moveBy(assembly, by, bodies);
        }
    }
    bodies.destroyAll(store.world);
}
