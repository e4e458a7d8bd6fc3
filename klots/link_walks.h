#pragma once

// The one shape of every assembly walk: depth first, in the order klot, left, right, above,
// below, entering a neighbour only if it has not been entered yet and passes the walk's entry
// test at the moment it is reached, exactly as a recursive walk would. The pending klots are
// kept on the heap, so an assembly of any size walks without deep recursion; each walk keeps
// its own record of the klots it entered, so it ends on any link graph, cycles and one-sided
// links included, and leaves nothing behind on the klots.

#include "klots/klot.h"
#include "klots/klot_set.h"

#include <type_traits>
#include <utility>
#include <vector>

enum class Side { Left, Right, Above, Below };

inline Side opposite(Side side) {
    switch (side) {
        case Side::Left:
            return Side::Right;
        case Side::Right:
            return Side::Left;
        case Side::Above:
            return Side::Below;
        case Side::Below:
            return Side::Above;
    }
    return side;
}

// Whether a walk's start klot must pass the entry test or is entered regardless.
enum class StartRule { Tested, Entered };

// The entry test of a walk that enters every klot it reaches.
inline bool always(const Klot*) {
    return true;
}

// A walk without positions.
struct NoPosition {};

inline Klot* neighbour(const Klot* k, Side side) {
    switch (side) {
        case Side::Left:
            return k->left;
        case Side::Right:
            return k->right;
        case Side::Above:
            return k->above;
        case Side::Below:
            return k->below;
    }
    return nullptr;
}

// Pre-order walk. enters(k) is the entry test; visit(k, position) does the walk's action and
// may return false to end the whole walk. stepTo(position, side) gives a neighbour's
// position from this klot's. Returns false when a visit ended the walk.
template <typename Position, typename Enters, typename Visit, typename StepTo>
bool walkAssembly(Klot* start, Position at, StartRule rule, Enters enters, Visit visit,
                  StepTo stepTo) {
    constexpr Side REVERSED[] = {Side::Below, Side::Above, Side::Right, Side::Left};
    std::vector<std::pair<Klot*, Position>> pending;
    KlotSet entered;
    if (rule == StartRule::Tested && !enters(start)) {
        return true;
    }
    pending.emplace_back(start, at);
    bool first = true;
    while (!pending.empty()) {
        auto [k, position] = pending.back();
        pending.pop_back();
        if (!first && (entered.contains(k) || !enters(k))) {
            continue;
        }
        first = false;
        entered.insert(k);
        if constexpr (std::is_same_v<decltype(visit(k, position)), bool>) {
            if (!visit(k, position)) {
                return false;
            }
        } else {
            visit(k, position);
        }
        for (Side side : REVERSED) {
            if (Klot* n = neighbour(k, side)) {
                pending.emplace_back(n, stepTo(position, side));
            }
        }
    }
    return true;
}

// A pre-order walk that lays nothing out.
template <typename Enters, typename Visit>
bool walkAssembly(Klot* start, StartRule rule, Enters enters, Visit visit) {
    return walkAssembly(
        start, NoPosition{}, rule, enters, [&](Klot* k, NoPosition) { return visit(k); },
        [](NoPosition p, Side) { return p; });
}

// Every klot of the assembly, in walk order.
std::vector<Klot*> assemblyOf(Klot* start);
KlotSet assemblySetOf(Klot* start);

// Post-order walk: leave(k) runs after all four neighbours' walks have finished. The start
// klot is entered regardless of the entry test.
template <typename Enters, typename Leave>
void walkAssemblyPostOrder(Klot* start, Enters enters, Leave leave) {
    constexpr Side ORDER[] = {Side::Left, Side::Right, Side::Above, Side::Below};
    struct Frame {
        Klot* klot;
        int nextSide;
    };
    std::vector<Frame> stack;
    KlotSet entered{start};
    stack.push_back({start, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.nextSide == 4) {
            Klot* done = frame.klot;
            stack.pop_back();
            leave(done);
            continue;
        }
        Klot* n = neighbour(frame.klot, ORDER[frame.nextSide++]);
        if (n != nullptr && !entered.contains(n) && enters(n)) {
            entered.insert(n);
            stack.push_back({n, 0});
        }
    }
}

// A neighbour's position on a grid whose step to the right is `right` and upwards `up`.
template <typename Position, typename Step>
Position stepOnGrid(Position at, Side side, Step right, Step up) {
    switch (side) {
        case Side::Left:
            return {at.x - right, at.y};
        case Side::Right:
            return {at.x + right, at.y};
        case Side::Above:
            return {at.x, at.y + up};
        case Side::Below:
            return {at.x, at.y - up};
    }
    return at;
}

// A neighbour's pixel position: screen y grows downwards.
inline PixelPoint gridStep(PixelPoint at, Side side) {
    return stepOnGrid(at, side, GRID_X, -GRID_Y);
}

// The row of p in the order the split walks take it: the klots reached from p through left
// links, nearest first, then p and the klots reached through right links. Each is taken
// once, however the links loop.
std::vector<Klot*> rowOf(Klot* p);

// Links. Each sets both directions and undoes no earlier link; linkLeft with place lays
// other's assembly out beside k first.
void linkLeft(Klot* k, Klot* other, bool place);
void linkRight(Klot* k, Klot* other);
void linkAbove(Klot* k, Klot* other);
void linkBelow(Klot* k, Klot* other);

// Walks over k's assembly.
void setDragState(Klot* k, DragState state);
// Lays the logical positions out on the grid from (x, y); a body of the assembly is put there
// too, at rest.
void moveTo(Klot* k, int32_t x, int32_t y, int32_t screenHeight);
void layoutDraw(Klot* k, int32_t x, int32_t y);
// Whether k's row can be split from what hangs below it (or stands above it): something does,
// and it is joined to the row through nothing else.
bool canDetachBelow(Klot* k);
bool canDetachAbove(Klot* k);
