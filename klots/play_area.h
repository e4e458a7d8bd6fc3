#pragma once

#include "physics/play_outline.h"

struct KlotStore;
struct PhysicsWorld;

// The room the world's bounds leave for klots, in screen pixels: each monitor from its top
// edge down to its floor, inside the frame around them all; the rest is solid.
struct PlayArea {
    PlayOutline outline;

    static PlayArea of(const PhysicsWorld& world);
};

// Moves each assembly that lies wholly or partly outside the rooms, whose klots would fall for
// ever, stay out of reach or be pushed out of a solid, into the room nearest to it (so what was
// on a monitor that is gone comes onto the nearest remaining one): to the nearest place in
// that room where every klot's box is inside and overlaps no other klot's box (lifted towards
// the ceiling, a stack from the floor up, or beside it), or to the nearest inside when there is
// no such place. All its klots move by the same distance, so it keeps its shape. One larger
// than the room goes to the room's top-left corner. The bodies of the moved assemblies are
// released for the next update to build anew. Nothing is deleted.
void bringInside(KlotStore& store, const PlayArea& area);
