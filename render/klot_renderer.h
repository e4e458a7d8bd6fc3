#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct Klot;
struct OverlayWindow;
class SpriteCache;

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

private:
    std::unique_ptr<SpriteCache> sprites_;
};

// The klot's drawing steps carried out one by one through the raster primitives: the same
// pixels that KlotRenderer::draw writes from its cached sprites, one step after another.
// For checking the fast path against the plain one.
void drawKlotWithPrimitives(OverlayWindow& window, const Klot& k, uint32_t depthValue);
