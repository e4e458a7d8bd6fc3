#pragma once

#include <cstdint>

struct KlotStore;
struct PhysicsWorld;

// The room the world's bounds leave for klots, in screen pixels: the screen's width between
// the walls on its side edges, from the ceiling on its top edge down to the floor.
struct PlayArea {
    int32_t width = 0;
    // The floor's top face, counted from the top of the screen.
    int32_t floorY = 0;

    static PlayArea of(const PhysicsWorld& world);
};

// Moves each assembly that lies wholly or partly outside the area, whose klots would fall for
// ever or stay out of reach, to the nearest place where every klot's box is inside and
// overlaps no other klot's box (lifted towards the ceiling, a stack from the floor up, or
// beside it), or to the nearest inside when there is no such place: all its klots by the same
// distance, so it keeps its shape. One larger than the area goes to the area's top-left
// corner. The bodies of the moved assemblies are released for the next update to build anew.
// Nothing is deleted.
void bringInside(KlotStore& store, const PlayArea& area);
