#pragma once

#include <cstdint>
#include <vector>

struct Klot;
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
// ever or stay out of reach, to the nearest place where every klot's box is inside: all its
// klots by the same distance, so it keeps its shape. One larger than the area is brought as
// far inside as it fits, so that part of it shows: its bottom on the floor, and its left at
// the left wall, or its right at the right wall when its middle lies right of the area's. The
// bodies of the moved assemblies are released for the next update to build anew. Nothing is
// deleted.
void bringInside(KlotStore& store, const PlayArea& area);

// Whether the assembly's klots span more than the area holds, across or down.
bool largerThan(const std::vector<Klot*>& assembly, const PlayArea& area);
