#pragma once

#include <box2d/b2_math.h>

#include <algorithm>
#include <cstdint>

// Pixels per metre and its reciprocal as the world uses them. The factor is the literal
// 0.0151515, a little below 1/66, so (66, 1014) on a 1080-pixel screen converts to about
// (0.999999, 0.999999), not (1, 1).
constexpr float PIXELS_PER_METRE = 66.0f;
constexpr float METRES_PER_PIXEL = 0.0151515f;

// A screen position in whole pixels: origin at the top-left pixel of the primary screen,
// y down. The world is in metres with y up and its origin at the bottom-left corner, so
// every conversion needs the screen's height.
struct PixelPoint {
    int32_t x = 0;
    int32_t y = 0;

    // Each product is formed in single precision and truncated toward zero.
    static PixelPoint fromMetres(b2Vec2 metres, int32_t screenHeight);
    b2Vec2 toMetres(int32_t screenHeight) const;

    friend bool operator==(PixelPoint, PixelPoint) = default;
};

// A rectangle in screen pixels, right and bottom exclusive.
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t width() const { return right - left; }
    constexpr int32_t height() const { return bottom - top; }
    // No pixel: also a rectangle whose right or bottom edge lies before its left or top.
    constexpr bool empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(PixelPoint p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // The pixels both hold; the empty rectangle at 0, 0 where they share none.
    constexpr ScreenRect intersect(const ScreenRect& o) const {
        const ScreenRect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                           std::min(bottom, o.bottom)};
        return r.empty() ? ScreenRect{} : r;
    }
    // The smallest rectangle around both.
    constexpr ScreenRect united(const ScreenRect& o) const {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    constexpr ScreenRect shifted(int32_t dx, int32_t dy) const {
        return {left + dx, top + dy, right + dx, bottom + dy};
    }

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};
