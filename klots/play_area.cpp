#include "klots/play_area.h"

#include "klots/body_set.h"
#include "klots/free_place.h"
#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "physics/physics_world.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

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

// Where the corners of a klot whose box is inside the room lie.
Extent cornersIn(const ScreenRect& room) {
    return {{int64_t{room.left} + LEFT_MARGIN, int64_t{room.right} - RIGHT_MARGIN},
            {int64_t{room.top} + TOP_MARGIN, int64_t{room.bottom} - BOTTOM_MARGIN}};
}

bool longerThan(Span span, Span room) {
    return span.high - span.low > room.high - room.low;
}

}  // namespace

bool largerThan(const std::vector<Klot*>& assembly, const PlayArea& area) {
    if (area.outline.rooms.empty()) {
        return false;
    }
    const Extent e = extentOf(assembly);
    const Extent room = cornersIn(nearestRoom(e, area.outline.rooms));
    return longerThan(e.x, room.x) || longerThan(e.y, room.y);
}

PlayArea PlayArea::of(const PhysicsWorld& world) {
    return {world.outline};
}

// Those inside are placed first, so that what is brought in finds its place among them all.
void bringInside(KlotStore& store, const PlayArea& area) {
    if (area.outline.rooms.empty()) {
        return;
    }
    FreePlaces places(area);
    KlotSet seen;
    std::vector<std::vector<Klot*>> outside;
    for (const auto& klot : store.klots) {
        if (seen.contains(klot.get())) {
            continue;
        }
        std::vector<Klot*> assembly = assemblyOf(klot.get());
        for (const Klot* k : assembly) {
            seen.insert(k);
        }
        if (places.inside(assembly)) {
            places.add(assembly);
        } else {
            outside.push_back(std::move(assembly));
        }
    }
    BodySet bodies;
    for (const std::vector<Klot*>& assembly : outside) {
        const Extent e = extentOf(assembly);
        const Extent room = cornersIn(nearestRoom(e, area.outline.rooms));
        moveAssembly(assembly, shiftInto(e.x, room.x.low, room.x.high, TooLong::SideOfItsMiddle),
                     shiftInto(e.y, room.y.low, room.y.high, TooLong::LastEnd), bodies);
        if (!longerThan(e.x, room.x) && !longerThan(e.y, room.y) &&
            !places.fitsAt(assembly, {0, 0})) {
            if (const std::optional<PixelPoint> by = places.nearestFit(assembly)) {
                moveAssembly(assembly, by->x, by->y, bodies);
            }
        }
        places.add(assembly);
    }
    bodies.destroyAll(store.world);
}
