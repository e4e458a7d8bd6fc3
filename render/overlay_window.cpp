#include "render/overlay_window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void OverlayWindow::resize(int32_t width, int32_t height) {
    frame.width = std::max(width, 0);
    frame.height = std::max(height, 0);
    frame.stride = frame.width * 4;
    const size_t pixels = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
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
    const auto width = static_cast<size_t>(area.right - area.left);
    for (int32_t row = area.top; row < area.bottom; ++row) {
        std::memset(frame.bits + static_cast<ptrdiff_t>(row) * frame.stride + 4 * area.left, 0,
                    width * 4u);
        const auto first = depth.begin() + static_cast<ptrdiff_t>(row) * frame.width + area.left;
        std::fill(first, first + static_cast<ptrdiff_t>(width), 0u);
    }
}
