#pragma once

#include "physics/physics_world.h"

// A lifted klot passes through a klot of another assembly that it could join above or below:
// one that lies more than a grid step above or below it when their boxes begin to touch, the
// facing links of both free. The boxes are taller than the grid, so a klot held in the snap
// window, or on its way there from the side, from below or on a diagonal, would otherwise
// push away the klot it is about to join; side by side, and when carried, klots push as
// before.
class JoinablePassage : public DragPassage {
public:
    bool passesThrough(b2Fixture* dragged, b2Fixture* other) const override;
};
