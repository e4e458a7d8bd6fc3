#include "app/overlay_window.h"

#include "platform/platform.h"

#include <algorithm>

OverlayWindow overlay;

void OverlayWindow::measureScreen(int32_t width, int32_t height) {
    screenWidth = std::max(width, 0);
    screenHeight = std::max(height, 0);
    depth.assign(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight), 0u);
}

void OverlayWindow::attachFrame(uint8_t* bits) {
    frame.width = screenWidth;
    frame.height = screenHeight;
    frame.stride = ((screenWidth * 32 + 31) / 8) & ~3;
    frame.bits = bits;
}

void OverlayWindow::allocateFrame() {
    ownPixels.assign(static_cast<size_t>(screenWidth) * static_cast<size_t>(screenHeight) * 4u, 0u);
    attachFrame(ownPixels.data());
}

void OverlayWindow::reset() {
    *this = OverlayWindow{};
}

void OverlayWindow::present() {
    platform::presentFrame(frame);
    std::fill(depth.begin(), depth.end(), 0u);
}
