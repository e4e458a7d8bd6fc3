#pragma once

#include "render/overlay_window.h"

#include <bit>
#include <cstddef>
#include <cstdint>

// The pixel rule's write step and the frame check, shared by the primitives and the klot
// renderer's sprites.

// One channel of a written pixel: the single-precision product truncated toward zero.
// Out-of-range or NaN products (an intensity outside 0..1) are held to a byte instead of
// being converted with undefined behaviour.
inline uint32_t channelByte(float product) {
    if (!(product > 0.0f)) {
        return 0;
    }
    if (product >= 255.0f) {
        return 255;
    }
    return static_cast<uint32_t>(product);
}

// The four bytes blue, green, red, alpha that the rule writes for a colour and intensity,
// as one word in memory order.
inline uint32_t pixelWord(uint32_t colour, float intensity) {
    uint32_t blue = (colour >> 16) & 255u;
    uint32_t green = (colour >> 8) & 255u;
    uint32_t red = colour & 255u;
    uint32_t alpha = 255u;
    // Most calls are opaque, where each product is the channel itself.
    if (intensity != 1.0f) {
        blue = channelByte(static_cast<float>(blue) * intensity);
        green = channelByte(static_cast<float>(green) * intensity);
        red = channelByte(static_cast<float>(red) * intensity);
        alpha = channelByte(intensity * 255.0f);
    }
    if constexpr (std::endian::native == std::endian::little) {
        return blue | (green << 8) | (red << 16) | (alpha << 24);
    } else {
        return (blue << 24) | (green << 16) | (red << 8) | alpha;
    }
}

// Whether the primitives can draw at all: a frame without pixel memory, or with a depth
// buffer too small for it, is treated as an empty frame.
inline bool frameDrawable(const OverlayWindow& window) {
    const FrameBuffer& frame = window.frame;
    if (frame.bits == nullptr || frame.width <= 0 || frame.height <= 0) {
        return false;
    }
    return window.depth.size() >=
           static_cast<size_t>(frame.height) * static_cast<size_t>(frame.width);
}
