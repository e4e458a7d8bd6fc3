#pragma once

#include "klots/klot.h"
#include "physics/play_outline.h"

#include <cstdint>
#include <vector>

struct Klot;
struct KlotStore;
struct PhysicsWorld;

// Where a klot's face corner comes to rest against each bound: its box reaches 7 pixels left,
// 14 right, 9.25 up and 16.25 down from the corner (assembly_bodies.cpp, bodyPointFor), and
// the skins Box2D 2.4 gives every polygon keep about one pixel more between box and bound.
constexpr int32_t LEFT_MARGIN = 8;
constexpr int32_t RIGHT_MARGIN = 15;
constexpr int32_t TOP_MARGIN = 10;
constexpr int32_t BOTTOM_MARGIN = 17;
// A klot's face is drawn down to 18 rows below its corner, its bottom outline included, which
// a corner resting BOTTOM_MARGIN above a floor puts one row below it. A room's floor stands
// this far above what lies below it (a panel, the screen's edge), so a klot resting on it is
// drawn wholly above that.
constexpr int32_t FLOOR_LIFT = GRID_Y + 1 - BOTTOM_MARGIN;
// Across, the same: the face's right outline is drawn GRID_X columns right of its corner, one
// past a wall RIGHT_MARGIN away. A room's right wall stands this far left of the screen's edge.
constexpr int32_t WALL_INSET = GRID_X + 1 - RIGHT_MARGIN;

// The room the world's bounds leave for klots, in screen pixels: each monitor from its top
// edge down to its floor, inside the frame around them all; the rest is solid.
struct PlayArea {
    PlayOutline outline;

    static PlayArea of(const PhysicsWorld& world);
};

// Moves each assembly that lies wholly or partly outside the rooms, whose klots would fall for
// ever, stay out of reach or be pushed out of a solid, into the room nearest to it (so what was
// on a monitor that is gone comes onto the nearest remaining one): to the nearest place where
// every klot's box is inside, or, where that touches a klot's box already inside or brought
// before, to the nearest free place (free_place.h); where there is none, to the nearest inside.
// All its klots move by the same distance, so it keeps its shape. One larger than the room is
// brought as far inside as it fits, so that part of it shows: its bottom on the floor, and its
// left at the room's left wall, or its right at the right wall when its middle lies right of
// the room's. The bodies of the moved assemblies are released for the next update to build
// anew. Nothing is deleted.
void bringInside(KlotStore& store, const PlayArea& area);

// Whether the assembly's klots span more than the room nearest to them holds, across or down.
bool largerThan(const std::vector<Klot*>& assembly, const PlayArea& area);
