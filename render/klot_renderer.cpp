#include "render/klot_renderer.h"

#include "klots/klot.h"
#include "render/overlay_window.h"
#include "render/raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t BLACK = 0;
// The top and left sides go this many pixels up and left of the face, their outline included.
constexpr int32_t SIDE_DEPTH = 6;

// A colour with unrounded channels, for the stud's blends.
struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;

    static Rgb of(uint32_t colour) {
        return {static_cast<float>(colour & 255u), static_cast<float>((colour >> 8) & 255u),
                static_cast<float>((colour >> 16) & 255u)};
    }

    Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
    Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }

    // Each channel truncated toward zero; the blends of byte values stay within 0..255.
    uint32_t value() const {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) |
               (static_cast<uint32_t>(b) << 16);
    }
};

uint32_t scaled(uint32_t colour, float factor, bool limit) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        float v = static_cast<float>((colour >> shift) & 255u) * factor;
        if (limit) {
            v = std::min(v, 255.0f);
        }
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

using Look = KlotLook;

struct Shading {
    uint32_t face;
    uint32_t side;
    uint32_t top;
    uint32_t highlight;
    float intensity;
};

Shading shadingOf(const Look& look) {
    float face = 1.0f;
    float side = 0.4f;
    float top = 1.6f;
    float intensity = 1.0f;
    if (look.dragState == DragState::Lifted) {
        face = 1.5f;
        side = 0.6f;
        top = 2.4f;
    } else if (look.dragState == DragState::Carried) {
        intensity = 0.5f;
    }
    return {scaled(look.color, face, true), scaled(look.color, side, false),
            scaled(look.color, top, true), scaled(look.color, 2.25f, true), intensity};
}

// The klot's drawing steps in their order, on a target with the four run and pixel
// operations of the primitives (the depth value is the target's). Later steps win.
template <typename Target>
void paintStud(Target& t, int32_t x, int32_t y, const Shading& s) {
    const float xf = static_cast<float>(x);
    const auto s0 = static_cast<int32_t>(xf + 2.25f);
    const auto s1 = static_cast<int32_t>(xf + 12.75f);
    const auto sc = static_cast<int32_t>(xf + 7.5f);
    const float w = 1.0f / static_cast<float>(s1 - s0);
    const Rgb face = Rgb::of(s.face);
    const Rgb side = Rgb::of(s.side);
    const Rgb top = Rgb::of(s.top);
    const Rgb highlight = Rgb::of(s.highlight);
    const float a = s.intensity;

    for (int32_t c = s0; c <= s1; ++c) {
        const int32_t column = c - 3;
        const auto m = static_cast<float>(c - sc);
        // Never below 0 for a stud of this width; held there so the root stays defined.
        const float n = std::sqrt(std::max(25.0f - m * m, 0.0f)) * 0.5f;
        const auto nk = static_cast<int32_t>(n);
        const float f = n - static_cast<float>(nk);
        const int32_t r = y - 3 + nk;
        const bool edge = c == s0 || c == s1;

        Rgb wall;
        if (!edge) {
            const float tt = static_cast<float>(c - s0) * w;
            if (tt <= 0.5f) {
                const float u = 2.0f * tt;
                wall = side * (1.0f - u) + face * u;
            } else if (tt <= 0.75f) {
                const float u = (tt - 0.5f) * 4.0f;
                wall = face * (1.0f - u) + highlight * u;
            } else {
                const float u = (tt - 0.75f) * 4.0f;
                wall = highlight * (1.0f - u) + face * u;
            }
        }
        const uint32_t wallColour = edge ? BLACK : wall.value();
        t.vline(r - 4, r, column, wallColour, 1.0f);
        if (edge) {
            continue;
        }
        // Blends of the wall colour as drawn, truncated.
        const Rgb o = Rgb::of(wallColour);
        const Rgb blend = o * (1.0f - f) + top * f;
        t.vline(2 * y - 10 - r, r - 4, column, s.top, 1.0f);
        t.plot(column, r - 4, blend.value(), a);
        t.plot(column, 2 * y - 10 - r, (blend * f).value(), a);
        t.plot(column, 2 * y - 11 - r, BLACK, f * a);
        t.plot(column, r, (top * (1.0f - f) + o * f).value(), a);
    }
}

template <typename Target>
void paintKlot(Target& t, int32_t x, int32_t y, const Look& look) {
    const Shading s = shadingOf(look);
    const float a = s.intensity;
    t.fill(x, y, x + GRID_X, y + GRID_Y, s.face, a);
    for (int32_t i = 0; i <= SIDE_DEPTH; ++i) {
        const bool outline = i == SIDE_DEPTH;
        t.vline(y - i, y - i + GRID_Y, x - i, outline ? BLACK : s.side, a);
        t.hline(x - i, x - i + GRID_X, y - i, outline ? BLACK : s.top, a);
        t.plot(x - i, y - i + GRID_Y, BLACK, a);
        if (look.rightEdge) {
            t.plot(x - i + GRID_X, y - i, BLACK, a);
        }
    }
    t.hline(x, x + GRID_X, y + GRID_Y, BLACK, a);
    if (look.rightEdge) {
        t.vline(y, y + GRID_Y, x + GRID_X, BLACK, a);
    }
    if (look.stud) {
        paintStud(t, x, y, s);
    }
}

// The primitives themselves, at one depth value.
struct PrimitiveTarget {
    OverlayWindow& window;
    uint32_t d;
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c, float a) {
        window.fillRect(x0, y0, x1, y1, c, d, a);
    }
    void vline(int32_t y0, int32_t y1, int32_t x, uint32_t c, float a) {
        window.drawVLine(y0, y1, x, c, d, a);
    }
    void hline(int32_t x0, int32_t x1, int32_t y, uint32_t c, float a) {
        window.drawHLine(x0, x1, y, c, d, a);
    }
    void plot(int32_t x, int32_t y, uint32_t c, float a) { window.plot(x, y, c, d, a); }
};

// Every pixel of one klot carries the same depth value, so each passes or fails the depth
// test for all of the klot's steps alike, and the last step to visit it decides its bytes.
// A sprite holds those final bytes, worked out once per look on a small canvas, so a
// klot is drawn as one masked, depth-tested copy per row.
constexpr int32_t SPRITE_LEFT = -SIDE_DEPTH;  // columns x - 6 ... x + 15
constexpr int32_t SPRITE_TOP = -10;           // rows y - 10 ... y + 18
constexpr int32_t SPRITE_WIDTH = 22;
constexpr int32_t SPRITE_HEIGHT = 29;

struct Sprite {
    std::array<uint32_t, SPRITE_WIDTH * SPRITE_HEIGHT> words{};
    // All ones where a step visits the pixel (even with four zero bytes), else 0.
    std::array<uint32_t, SPRITE_WIDTH * SPRITE_HEIGHT> visited{};
};

// Paints in sprite coordinates for a klot whose face corner is (x, y).
struct SpriteCanvas {
    Sprite& sprite;
    int32_t x;
    int32_t y;

    void put(int32_t px, int32_t py, uint32_t word) {
        const int32_t col = px - x - SPRITE_LEFT;
        const int32_t row = py - y - SPRITE_TOP;
        if (col < 0 || col >= SPRITE_WIDTH || row < 0 || row >= SPRITE_HEIGHT) {
            return;
        }
        sprite.words[static_cast<size_t>(row * SPRITE_WIDTH + col)] = word;
        sprite.visited[static_cast<size_t>(row * SPRITE_WIDTH + col)] = ~0u;
    }
    void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c, float a) {
        const uint32_t word = pixelWord(c, a);
        for (int32_t px = x0; px <= x1; ++px) {
            for (int32_t py = y0; py <= y1; ++py) {
                put(px, py, word);
            }
        }
    }
    void vline(int32_t y0, int32_t y1, int32_t px, uint32_t c, float a) {
        const uint32_t word = pixelWord(c, a);
        for (int32_t py = y0; py <= y1; ++py) {
            put(px, py, word);
        }
    }
    void hline(int32_t x0, int32_t x1, int32_t py, uint32_t c, float a) {
        const uint32_t word = pixelWord(c, a);
        for (int32_t px = x0; px <= x1; ++px) {
            put(px, py, word);
        }
    }
    void plot(int32_t px, int32_t py, uint32_t c, float a) { put(px, py, pixelWord(c, a)); }
};

// The looks of one frame are few (a colour, a drag state, two neighbour flags); a small
// cache keeps their sprites.
}  // namespace

class SpriteCache {
public:
    const Sprite& get(const Look& look) {
        for (Entry& e : entries) {
            if (e.used && e.look == look) {
                return e.sprite;
            }
        }
        Entry& e = entries[next];
        next = (next + 1) % entries.size();
        e.used = true;
        e.look = look;
        e.sprite = Sprite{};
        SpriteCanvas canvas{e.sprite, look.studX, 0};
        paintKlot(canvas, look.studX, 0, look);
        return e.sprite;
    }

private:
    struct Entry {
        bool used = false;
        Look look;
        Sprite sprite;
    };
    std::array<Entry, 32> entries{};
    size_t next = 0;
};

namespace {

// The pixels a klot can touch reach 6 columns left of its face, 10 rows above it and 18
// below: a klot outside that box leaves the tile as it is, and one inside it keeps every
// coordinate the renderer forms far from overflowing.
bool offTile(const Klot& k, const ScreenRect& tile) {
    const int64_t x = k.drawPos.x;
    const int64_t y = k.drawPos.y;
    return x + GRID_X < tile.left || x + SPRITE_LEFT >= tile.right || y + GRID_Y <= 0 ||
           y + GRID_Y < tile.top || y + SPRITE_TOP >= tile.bottom;
}

// One sprite row onto one frame row, columns first..last of the sprite: the pixel rule's
// depth test per pixel, applied to visited pixels only. Branch-free selects, so that the
// compilers turn the loop into vector code without any extension of theirs.
void blitRow(const uint32_t* words, const uint32_t* visited, uint32_t* depth, uint8_t* pixels,
             int32_t count, uint32_t d) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + 4 * i, sizeof pixel);
        const uint32_t old = depth[i];
        const uint32_t pass = visited[i] & (0u - static_cast<uint32_t>(old <= d));
        depth[i] = (d & pass) | (old & ~pass);
        pixel = (words[i] & pass) | (pixel & ~pass);
        std::memcpy(pixels + 4 * i, &pixel, sizeof pixel);
    }
}

}  // namespace

KlotLook lookOf(const Klot& k) {
    const DragState state = k.dragState;
    return {k.color & 0xFFFFFFu, state, k.right == nullptr,
            k.above == nullptr && state != DragState::Carried,
            k.drawPos.x >= 0 && k.drawPos.x < (1 << 20) ? 0 : k.drawPos.x};
}

ScreenRect klotBox(PixelPoint drawPos) {
    return {drawPos.x + SPRITE_LEFT, drawPos.y + SPRITE_TOP, drawPos.x + SPRITE_LEFT + SPRITE_WIDTH,
            drawPos.y + SPRITE_TOP + SPRITE_HEIGHT};
}

uint32_t depthKey(const Klot& k, const OverlayWindow& window, size_t klotCount) {
    // A file can link a row into a ring; no acyclic row is longer than the store.
    const Klot* leftmost = &k;
    for (size_t steps = klotCount; leftmost->left != nullptr && steps > 0; --steps) {
        leftmost = leftmost->left;
    }
    // Two's-complement arithmetic, done unsigned so that it wraps instead of overflowing.
    const auto height = static_cast<uint32_t>(window.frameHeight);
    const auto width = static_cast<uint32_t>(window.frameWidth);
    return (height - static_cast<uint32_t>(leftmost->drawPos.y) + 1u) * width -
           static_cast<uint32_t>(leftmost->drawPos.x);
}

KlotRenderer::KlotRenderer() : sprites_(std::make_unique<SpriteCache>()) {}

KlotRenderer::~KlotRenderer() = default;

void KlotRenderer::draw(OverlayWindow& window, const Klot& k, uint32_t d) {
    draw(window, k, d, window.area());
}

void KlotRenderer::draw(OverlayWindow& window, const Klot& k, uint32_t d, const ScreenRect& clip) {
    const FrameBuffer& frame = window.frame;
    const ScreenRect tile = window.area();
    if (offTile(k, tile) || !frameDrawable(window)) {
        return;
    }
    const Sprite& sprite = sprites_->get(lookOf(k));
    const int32_t left = k.drawPos.x + SPRITE_LEFT;
    const int32_t top = k.drawPos.y + SPRITE_TOP;
    // Clipped once per klot: row 0 of the whole frame is never written.
    const int32_t firstCol = std::max({left, tile.left, clip.left});
    const int32_t lastCol = std::min({left + SPRITE_WIDTH - 1, tile.right - 1, clip.right - 1});
    const int32_t firstRow = std::max({top, 1, tile.top, clip.top});
    const int32_t lastRow = std::min({top + SPRITE_HEIGHT - 1, tile.bottom - 1, clip.bottom - 1});
    if (firstCol > lastCol) {
        return;
    }
    const int32_t column = firstCol - tile.left;
    for (int32_t row = firstRow; row <= lastRow; ++row) {
        const auto at = static_cast<size_t>((row - top) * SPRITE_WIDTH + (firstCol - left));
        const ptrdiff_t tileRow = row - tile.top;
        blitRow(sprite.words.data() + at, sprite.visited.data() + at,
                window.depth.data() + tileRow * window.frame.width + column,
                frame.bits + tileRow * frame.stride + 4 * column, lastCol - firstCol + 1, d);
    }
}

void drawKlotWithPrimitives(OverlayWindow& window, const Klot& k, uint32_t depthValue) {
    PrimitiveTarget target{window, depthValue};
    paintKlot(target, k.drawPos.x, k.drawPos.y, lookOf(k));
}
