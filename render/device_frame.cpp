/*
 * Builds a tile's picture at its monitor's scale by looking up, for a device column and row, the
 * logical pixel to copy. resize works out both lookup tables once, and show copies through them
 * for the area it is given. A new tile size, origin or scale therefore needs a resize before the
 * next show.
 */
#include "render/device_frame.h"

#include <cstddef>
#include <cstring>

namespace {

// At 125 percent with both firsts 0, device pixels 0 to 4 take logical 0, 1, 2, 2 and 3: the
// repeat is the enlargement.
std::vector<int32_t> sourcesOf(DeviceScale scale, int32_t deviceFirst, int32_t count,
                               int32_t logicalFirst) {
    std::vector<int32_t> sources(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        sources[static_cast<size_t>(i)] = scale.logicalOf(deviceFirst + i) - logicalFirst;
    }
    return sources;
}

}  // namespace

void DeviceFrame::resize(const OverlayWindow& tile, DeviceScale scale) {
    scale_ = scale;
    rect_ = scale.deviceOf(tile.area());
    pixels_ = {};
    frame_ = {};
    columns_.clear();
    rows_.clear();
    if (scale.unscaled()) {
        return;
    }
    frame_.width = rect_.width();
    frame_.height = rect_.height();
    frame_.stride = frame_.width * 4;
    pixels_.assign(static_cast<size_t>(frame_.stride) * static_cast<size_t>(frame_.height), 0u);
    // Taken after the assign, which may move the buffer.
    frame_.bits = pixels_.data();
    columns_ = sourcesOf(scale, rect_.left, frame_.width, tile.origin.x);
    rows_ = sourcesOf(scale, rect_.top, frame_.height, tile.origin.y);
}

ScreenRect DeviceFrame::show(const OverlayWindow& tile, const ScreenRect& area) {
    const ScreenRect device =
        scale_.deviceOf(area).intersect(rect_).shifted(-rect_.left, -rect_.top);
    if (scale_.unscaled() || device.empty()) {
        return device;
    }
    const auto rowBytes = static_cast<size_t>(device.width()) * 4;
    for (int32_t y = device.top; y < device.bottom; ++y) {
        uint8_t* target = frame_.bits + static_cast<ptrdiff_t>(y) * frame_.stride + 4 * device.left;
        const int32_t row = rows_[static_cast<size_t>(y)];
        // A device row that shows the same logical row as the one above is a copy of it.
        if (y > device.top && row == rows_[static_cast<size_t>(y) - 1]) {
            // The row above was written earlier in this call. The area's first row cannot rely on
            // that: what lies above it was not refreshed here, or is outside the buffer.
            std::memcpy(target, target - frame_.stride, rowBytes);
            continue;
        }
        const uint8_t* source = tile.frame.bits + static_cast<ptrdiff_t>(row) * tile.frame.stride;
        for (int32_t x = device.left; x < device.right; ++x) {
            std::memcpy(target + 4 * (x - device.left),
                        source + 4 * columns_[static_cast<size_t>(x)], 4);
        }
    }
    return device;
}
