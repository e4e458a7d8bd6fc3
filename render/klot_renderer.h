#pragma once

#include "klots/klot.h"
#include "physics/pixel_point.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct OverlayWindow;
class SpriteCache;

// What a klot's pixels depend on besides its position and depth value.
struct KlotLook {
    uint32_t color = 0;
    DragState dragState = DragState::Normal;
    bool rightEdge = true;
    bool stud = true;
    // The stud's columns come from float sums with x, which truncate differently left of
    // the screen; from x = 0 on (while x + 12.75 is exact in a float) the pattern is the
    // same for every x.
    int32_t studX = 0;

    friend bool operator==(const KlotLook&, const KlotLook&) = default;
};

KlotLook lookOf(const Klot& k);

// Every pixel a klot drawn at drawPos can touch: 6 columns left of its face, 10 rows above
// it, 18 below.
ScreenRect klotBox(PixelPoint drawPos);

// The depth value of every pixel of a klot: larger for klots lower on the screen and, within
// a row, for the row's leftmost klot further left. klotCount bounds the walk along a row.
uint32_t depthKey(const Klot& k, const OverlayWindow& window, size_t klotCount);

// Draws klots from sprites worked out once per look (colour, drag state, neighbour flags),
// each as one masked, depth-tested copy per row.
class KlotRenderer {
public:
    KlotRenderer();
    ~KlotRenderer();
    KlotRenderer(const KlotRenderer&) = delete;
    KlotRenderer& operator=(const KlotRenderer&) = delete;

    void draw(OverlayWindow& window, const Klot& k, uint32_t depthValue);
    // Only the klot's pixels inside clip.
    void draw(OverlayWindow& window, const Klot& k, uint32_t depthValue, const ScreenRect& clip);

private:
    std::unique_ptr<SpriteCache> sprites_;
};

// The klot's drawing steps carried out one by one through the raster primitives: the same
// pixels that KlotRenderer::draw writes from its cached sprites, one step after another.
// For checking the fast path against the plain one.
void drawKlotWithPrimitives(OverlayWindow& window, const Klot& k, uint32_t depthValue);
