#pragma once

#include "physics/pixel_point.h"
#include "render/klot_renderer.h"

#include <optional>
#include <vector>

struct FrameTiles;
struct KlotStore;
struct OverlayWindow;
struct PhysicsWorld;

// The part of each tile redrawn, in the whole frame's pixels, in the tiles' order; nothing
// for a tile where no pixel can have changed.
using TileAreas = std::vector<std::optional<ScreenRect>>;

// Composes the frames of a scene in each of its tiles: every klot in store order (at equal
// depth the later klot wins), then the debug overlay. It remembers what it drew, so that a frame
// redraws only where something changed, and the result is the same, byte for byte in frame and
// depth buffer, as drawing the whole frame afresh.
class FrameRenderer {
public:
    // The next render draws the whole frame: after a palette switch, a load, a reset or a
    // new screen.
    void invalidate() { whole_ = true; }
    // The physics debug overlay over the klots: the bodies' outlines, drawn whole each frame.
    void setDebugOverlay(bool on) { debugOverlay_ = on; }
    bool debugOverlayOn() const { return debugOverlay_; }
    // Redraws what changed since the last render, in each tile only where it changed there.
    // The areas stay valid until the next render.
    const TileAreas& render(FrameTiles& frame, const KlotStore& store, PhysicsWorld& physics);

private:
    // What one klot was drawn from.
    struct Drawn {
        const Klot* klot = nullptr;
        PixelPoint at;
        uint32_t depth = 0;
        KlotLook look;

        friend bool operator==(const Drawn&, const Drawn&) = default;
    };

    bool update(const FrameTiles& frame, const KlotStore& store, TileAreas& areas);
    void drawInside(OverlayWindow& window, const ScreenRect& area);

    KlotRenderer klots_;
    std::vector<Drawn> drawn_;
    // Kept from frame to frame: a frame allocates nothing.
    TileAreas areas_;
    bool whole_ = true;
    bool debugOverlay_ = false;
    bool debugDrawn_ = false;
};
