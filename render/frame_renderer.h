#pragma once

#include "render/klot_renderer.h"

struct KlotStore;
struct OverlayWindow;
struct PhysicsWorld;

// Composes whole frames of a scene: cleared, every klot in store order (at equal depth the
// later klot wins), then the debug overlay.
class FrameRenderer {
public:
    void render(OverlayWindow& window, const KlotStore& store, PhysicsWorld& physics);

private:
    KlotRenderer klots_;
};
