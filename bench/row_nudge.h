#pragma once

#include "tests/support/scene.h"

#include <box2d/b2_body.h>

// The row's body put a pixel aside, back and forth (shift flips each time), as a drag would
// move it, and one pass of 1/60 s run.
inline void nudgeRowAndPass(TestScene& parts, const Klot& row, float& shift) {
    b2Body* body = row.body;
    const float offset = (shift = -shift) * METRES_PER_PIXEL;
    body->SetTransform(body->GetPosition() + b2Vec2(offset, 0.0f), 0.0f);
    body->SetAwake(true);
    parts.scene.wake();
    parts.scene.runPass(1.0f / 60.0f);
}
