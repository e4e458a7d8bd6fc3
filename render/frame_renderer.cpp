#include "render/frame_renderer.h"

#include "klots/klot_store.h"
#include "render/debug_overlay.h"
#include "render/overlay_window.h"

void FrameRenderer::render(OverlayWindow& window, const KlotStore& store, PhysicsWorld& physics) {
    window.clear();
    for (const auto& klot : store.klots) {
        klots_.draw(window, *klot, depthKey(*klot, window, store.klots.size()));
    }
    drawDebugOverlay(window, physics);
}
