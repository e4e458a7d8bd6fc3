#include "render/frame_renderer.h"

#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "render/debug_overlay.h"
#include "render/overlay_window.h"

#include <algorithm>

namespace {

ScreenRect unite(const ScreenRect& a, const ScreenRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// The part of r inside the frame; nothing when r lies wholly outside.
std::optional<ScreenRect> insideFrame(const ScreenRect& r, const OverlayWindow& window) {
    const ScreenRect clipped{std::max(r.left, 0), std::max(r.top, 0),
                             std::min(r.right, window.frame.width),
                             std::min(r.bottom, window.frame.height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) {
        return std::nullopt;
    }
    return clipped;
}

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Brings the record up to the store, gathering the old and new boxes of every klot drawn
// differently from last time into area. False when the store's klots are not those of the
// last frame.
bool FrameRenderer::update(const OverlayWindow& window, const KlotStore& store,
                           std::optional<ScreenRect>& area) {
    const auto add = [&](PixelPoint at) {
        if (const std::optional<ScreenRect> box = insideFrame(klotBox(at), window)) {
            area = area ? unite(*area, *box) : *box;
        }
    };
    const size_t count = store.klots.size();
    bool same = drawn_.size() == count;
    drawn_.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Klot& k = *store.klots[i];
        const Drawn now{&k, k.drawPos, depthKey(k, window, count), lookOf(k)};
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
        if (overlaps(klotBox(d.at), area)) {
            klots_.draw(window, *d.klot, d.depth, area);
        }
    }
}

std::optional<ScreenRect> FrameRenderer::render(OverlayWindow& window, const KlotStore& store,
                                                PhysicsWorld& physics) {
    std::optional<ScreenRect> area;
    const bool same = update(window, store, area);
    // The overlay's outlines follow the bodies, not the klots' pixels: while it is on, and
    // once more to take it off, the whole frame is drawn.
    const bool debug = debugOverlay_;
    const bool whole = whole_ || debug || debugDrawn_ || !same;
    if (whole) {
        area = insideFrame({0, 0, window.frame.width, window.frame.height}, window);
    }
    if (area) {
        drawInside(window, *area);
    }
    if (debug) {
        drawDebugOverlay(window, physics);
    }
    whole_ = false;
    debugDrawn_ = debug;
    return area;
}
