#include "render/shape_steps.h"

bool reshapesInTwoSteps(const ScreenRect& changed, const ScreenRect& tile) {
    const ScreenRect inside = changed.intersect(tile);
    const auto area = [](const ScreenRect& r) {
        return static_cast<int64_t>(r.width()) * static_cast<int64_t>(r.height());
    };
    return !inside.empty() && 4 * area(inside) >= area(tile);
}
