#pragma once

// Reading an overlay's frame and depth buffers back in tests.

#include "render/overlay_window.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct Bgra {
    uint8_t b = 0;
    uint8_t g = 0;
    uint8_t r = 0;
    uint8_t a = 0;
    friend bool operator==(Bgra, Bgra) = default;
    friend std::ostream& operator<<(std::ostream& out, Bgra p) {
        return out << "(b " << int{p.b} << ", g " << int{p.g} << ", r " << int{p.r} << ", a "
                   << int{p.a} << ")";
    }
};

inline Bgra pixelAt(const OverlayWindow& window, int32_t x, int32_t y) {
    const uint8_t* p = window.frame.bits + static_cast<ptrdiff_t>(y) * window.frame.stride + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

inline uint32_t depthAt(const OverlayWindow& window, int32_t x, int32_t y) {
    return window.depth[static_cast<size_t>(y) * static_cast<size_t>(window.frame.width) +
                        static_cast<size_t>(x)];
}

// The frame's bytes, row padding included.
inline std::vector<uint8_t> frameBytes(const OverlayWindow& window) {
    const auto size =
        static_cast<size_t>(window.frame.stride) * static_cast<size_t>(window.frame.height);
    return {window.frame.bits, window.frame.bits + size};
}

// The window made anew at the given size, with its own zeroed frame and depth buffers.
inline void freshOverlay(OverlayWindow& window, int32_t width, int32_t height) {
    window = OverlayWindow{};
    window.resize(width, height);
}

// The rows of a region as text: '#' where a pixel's depth value is not 0, '.' elsewhere.
inline std::vector<std::string> depthPicture(const OverlayWindow& window, int32_t x0, int32_t y0,
                                             int32_t width, int32_t height) {
    std::vector<std::string> rows;
    for (int32_t y = y0; y < y0 + height; ++y) {
        std::string row;
        for (int32_t x = x0; x < x0 + width; ++x) {
            row += depthAt(window, x, y) != 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool depthAllZero(const OverlayWindow& window) {
    for (uint32_t d : window.depth) {
        if (d != 0) {
            return false;
        }
    }
    return true;
}

inline bool frameAllZero(const OverlayWindow& window) {
    for (int32_t y = 0; y < window.frame.height; ++y) {
        for (int32_t x = 0; x < window.frame.width; ++x) {
            if (pixelAt(window, x, y) != Bgra{}) {
                return false;
            }
        }
    }
    return true;
}
