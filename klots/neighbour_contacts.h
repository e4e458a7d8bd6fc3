#pragma once

#include <box2d/b2_world_callbacks.h>

// Which klot shapes of different bodies collide. A klot's box is larger than its face, so
// klots side by side on the grid, as the pieces of a split assembly are, have boxes that
// overlap though their faces do not; pushed apart, they would drift on for ever with gravity
// off. Shapes whose boxes already overlap when they first meet, with faces that do not, never
// collide; shapes that meet as they come together, or whose faces overlap, do.
class NeighbourContacts : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};
