#include "app/display_scale.h"

#include <cstdint>

namespace {

int32_t unscaled(int32_t physical, int dpi) {
    const int64_t product = static_cast<int64_t>(physical) * DEFAULT_DPI;
    const int64_t half = dpi / 2;
    return static_cast<int32_t>(product >= 0 ? (product + half) / dpi : (product - half) / dpi);
}

}  // namespace

PixelPoint logicalFromPhysical(PixelPoint physical, int dpi) {
    return {unscaled(physical.x, dpi), unscaled(physical.y, dpi)};
}

PixelPoint logicalFromPhysical(PixelPoint physical, const std::vector<ScaledMonitor>& monitors) {
    if (monitors.empty()) {
        return physical;
    }
    const ScaledMonitor* on = &monitors.front();
    for (const ScaledMonitor& m : monitors) {
        if (m.physical.contains(physical)) {
            on = &m;
            break;
        }
    }
    const PixelPoint offset = logicalFromPhysical(
        {physical.x - on->physical.left, physical.y - on->physical.top}, on->dpi);
    return {on->logicalOrigin.x + offset.x, on->logicalOrigin.y + offset.y};
}
