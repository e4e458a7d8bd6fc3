#include "render/device_scale.h"

namespace {

// Rounded toward minus infinity, so that pixels left of and above the primary map alike.
int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

}  // namespace

// The centre of device pixel d lies at (d + 1/2) / scale logical pixels.
int32_t DeviceScale::logicalOf(int32_t device) const {
    return static_cast<int32_t>(floorDiv((2 * int64_t{device} + 1) * 100, 2 * int64_t{percent}));
}

// The smallest d whose centre lies at or right of the logical pixel's left edge:
// (2d + 1) x 100 >= 2 x percent x logical.
int32_t DeviceScale::deviceOf(int32_t logical) const {
    const int64_t edge = 2 * int64_t{percent} * logical - 100;
    return static_cast<int32_t>(-floorDiv(-edge, 200));
}

ScreenRect DeviceScale::deviceOf(const ScreenRect& logical) const {
    return {deviceOf(logical.left), deviceOf(logical.top), deviceOf(logical.right),
            deviceOf(logical.bottom)};
}

ScreenRect DeviceScale::logicalOf(const ScreenRect& device) const {
    if (device.empty()) {
        return {};
    }
    return {logicalOf(device.left), logicalOf(device.top), logicalOf(device.right - 1) + 1,
            logicalOf(device.bottom - 1) + 1};
}

PixelPoint DeviceScale::logicalOf(PixelPoint device) const {
    return {logicalOf(device.x), logicalOf(device.y)};
}
