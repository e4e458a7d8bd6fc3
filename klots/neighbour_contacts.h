#pragma once

#include <box2d/b2_world_callbacks.h>

// Which klot shapes of different bodies collide. A klot's box is larger than its face, so
// klots side by side on the grid, as the pieces of a split assembly are, have boxes that
// overlap though their faces do not; pushed apart with gravity off, they would drift on for
// ever. So without gravity, klots that meet where they are neighbours on one grid (beside,
// above, below or diagonal, within a pixel) never collide; the meeting is looked at again
// once they have moved apart a few pixels. With gravity every pair collides, and what
// overlaps settles.
class NeighbourContacts : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};
