#include "render/frame_renderer.h"

#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "render/debug_overlay.h"
#include "render/frame_tiles.h"
#include "render/overlay_window.h"

#include <algorithm>

namespace {

// The part of r inside the tile; nothing when r lies wholly outside.
std::optional<ScreenRect> insideTile(const ScreenRect& r, const OverlayWindow& tile) {
    const ScreenRect clipped = r.intersect(tile.area());
    if (clipped.empty()) {
        return std::nullopt;
    }
    return clipped;
}

}  // namespace

// Brings the record up to the store, gathering the old and new boxes of every klot drawn
// differently from last time into the areas of the tiles they reach. False when the store's
// klots are not those of the last frame.
bool FrameRenderer::update(const FrameTiles& frame, const KlotStore& store, TileAreas& areas) {
    const auto add = [&](PixelPoint at) {
        for (size_t i = 0; i < frame.tiles.size(); ++i) {
            if (const std::optional<ScreenRect> box = insideTile(klotBox(at), frame.tiles[i])) {
                std::optional<ScreenRect>& area = areas[i];
                area = area ? area->united(*box) : *box;
            }
        }
    };
    // Every tile shares the whole frame's depth values.
    const OverlayWindow* sizes = frame.tiles.empty() ? nullptr : &frame.tiles.front();
    const size_t count = store.klots.size();
    bool same = drawn_.size() == count;
    drawn_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Klot& k = *store.klots[i];
        const Drawn now{&k, k.drawPos, sizes ? depthKey(k, *sizes, count) : 0, lookOf(k)};
        Drawn& before = drawn_[i];
        same = same && before.klot == now.klot;
        if (same && !(before == now)) {
            add(before.at);
            add(now.at);
        }
        before = now;
    }
    return same;
}

// Cleared and drawn again inside area: every klot that reaches into it takes part in the
// depth test there, as in a whole frame.
void FrameRenderer::drawInside(OverlayWindow& window, const ScreenRect& area) {
    window.clear(area);
    for (const Drawn& d : drawn_) {
        if (!klotBox(d.at).intersect(area).empty()) {
            klots_.draw(window, *d.klot, d.depth, area);
        }
    }
}

const TileAreas& FrameRenderer::render(FrameTiles& frame, const KlotStore& store,
                                       PhysicsWorld& physics) {
    TileAreas& areas = areas_;
    areas.assign(frame.tiles.size(), std::nullopt);
    const bool same = update(frame, store, areas);
    // The overlay's outlines follow the bodies, not the klots' pixels: while it is on, and
    // once more to take it off, the whole frame is drawn.
    const bool debug = debugOverlay_;
    const bool whole = whole_ || debug || debugDrawn_ || !same;
    for (size_t i = 0; i < frame.tiles.size(); ++i) {
        OverlayWindow& tile = frame.tiles[i];
        if (whole) {
            areas[i] = insideTile(tile.area(), tile);
        }
        if (areas[i]) {
            drawInside(tile, *areas[i]);
        }
        if (debug) {
            drawDebugOverlay(tile, physics);
        }
    }
    whole_ = false;
    debugDrawn_ = debug;
    return areas;
}
