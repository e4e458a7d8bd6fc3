#pragma once

// Reading the overlay's frame and depth buffers back in tests.

#include "app/overlay_window.h"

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

inline Bgra pixelAt(int32_t x, int32_t y) {
    const uint8_t* p =
        overlay.frame.bits + static_cast<ptrdiff_t>(y) * overlay.frame.stride + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

inline uint32_t depthAt(int32_t x, int32_t y) {
    return overlay.depth[static_cast<size_t>(y) * static_cast<size_t>(overlay.screenWidth) +
                         static_cast<size_t>(x)];
}

// A fresh overlay of the given size with its own zeroed frame and depth buffers.
inline void freshOverlay(int32_t width, int32_t height) {
    overlay.reset();
    overlay.measureScreen(width, height);
    overlay.allocateFrame();
}

// The rows of a region as text: '#' where a pixel's depth value is not 0, '.' elsewhere.
inline std::vector<std::string> depthPicture(int32_t x0, int32_t y0, int32_t width,
                                             int32_t height) {
    std::vector<std::string> rows;
    for (int32_t y = y0; y < y0 + height; ++y) {
        std::string row;
        for (int32_t x = x0; x < x0 + width; ++x) {
            row += depthAt(x, y) != 0 ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

inline bool depthAllZero() {
    for (uint32_t d : overlay.depth) {
        if (d != 0) {
            return false;
        }
    }
    return true;
}

inline bool frameAllZero() {
    for (int32_t y = 0; y < overlay.frame.height; ++y) {
        for (int32_t x = 0; x < overlay.frame.width; ++x) {
            if (pixelAt(x, y) != Bgra{}) {
                return false;
            }
        }
    }
    return true;
}
