#include "render/overlay_window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void OverlayWindow::resize(int32_t width, int32_t height) {
    resizeTile(width, height, {0, 0, width, height});
}

void OverlayWindow::resizeTile(int32_t wholeWidth, int32_t wholeHeight, const ScreenRect& tile) {
    frameWidth = std::max(wholeWidth, 0);
    frameHeight = std::max(wholeHeight, 0);
    origin = {tile.left, tile.top};
    frame.width = std::max(tile.width(), 0);
    frame.height = std::max(tile.height(), 0);
    frame.stride = frame.width * 4;
    const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    // The old buffers go first: a screen change would otherwise hold both sizes at once.
    if (pixels != depth.size()) {
        depth = {};
        ownPixels = {};
    }
    depth.assign(pixels, 0u);
    ownPixels.assign(pixels * 4u, 0u);
    frame.bits = ownPixels.data();
}

void OverlayWindow::clear() {
    if (frame.bits != nullptr && frame.width > 0 && frame.height > 0) {
        const auto rowBytes = static_cast<size_t>(frame.width) * 4u;
        if (static_cast<size_t>(frame.stride) == rowBytes) {
            std::memset(frame.bits, 0, rowBytes * static_cast<size_t>(frame.height));
        } else {
            for (int32_t row = 0; row < frame.height; ++row) {
                std::memset(frame.bits + static_cast<ptrdiff_t>(row) * frame.stride, 0, rowBytes);
            }
        }
    }
    std::fill(depth.begin(), depth.end(), 0u);
}

void OverlayWindow::clear(const ScreenRect& area) {
    if (frame.bits == nullptr) {
        return;
    }
    const auto width = static_cast<size_t>(area.width());
    const int32_t left = area.left - origin.x;
    for (int32_t row = area.top - origin.y; row < area.bottom - origin.y; ++row) {
        std::memset(frame.bits + static_cast<ptrdiff_t>(row) * frame.stride + 4 * left, 0,
                    width * 4u);
        const auto first = depth.begin() + static_cast<ptrdiff_t>(row) * frame.width + left;
        std::fill(first, first + static_cast<ptrdiff_t>(width), 0u);
    }
}
