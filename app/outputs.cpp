#include "app/outputs.h"

#include <algorithm>
#include <utility>

namespace {

ScreenRect shifted(const ScreenRect& r, const PixelPoint& by) {
    return {r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y};
}

bool holdsOrigin(const ScreenRect& r) {
    return r.left <= 0 && r.top <= 0 && r.right > 0 && r.bottom > 0;
}

ScreenRect workAreaOf(const OutputFacts& output) {
    if (!output.usable) {
        return output.logical;
    }
    const ScreenRect& u = *output.usable;
    const ScreenRect& o = output.logical;
    const ScreenRect inside{std::max(u.left, o.left), std::max(u.top, o.top),
                            std::min(u.right, o.right), std::min(u.bottom, o.bottom)};
    if (inside.right <= inside.left || inside.bottom <= inside.top) {
        return o;
    }
    return inside;
}

}  // namespace

size_t primaryOutputOf(const std::vector<OutputFacts>& outputs) {
    auto primary = std::find_if(outputs.begin(), outputs.end(),
                                [](const OutputFacts& o) { return holdsOrigin(o.logical); });
    if (primary == outputs.end()) {
        primary = std::min_element(outputs.begin(), outputs.end(),
                                   [](const OutputFacts& a, const OutputFacts& b) {
                                       return std::pair(a.logical.top, a.logical.left) <
                                              std::pair(b.logical.top, b.logical.left);
                                   });
    }
    return outputs.empty() ? 0 : static_cast<size_t>(primary - outputs.begin());
}

Desktop desktopOfOutputs(const std::vector<OutputFacts>& outputs) {
    Desktop desktop;
    if (outputs.empty()) {
        return desktop;
    }
    const size_t primary = primaryOutputOf(outputs);
    const PixelPoint origin{outputs[primary].logical.left, outputs[primary].logical.top};
    const auto monitorOf = [&](const OutputFacts& o, bool isPrimary) {
        return Monitor{shifted(o.logical, origin), shifted(workAreaOf(o), origin), isPrimary};
    };
    desktop.monitors.push_back(monitorOf(outputs[primary], true));
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (i != primary) {
            desktop.monitors.push_back(monitorOf(outputs[i], false));
        }
    }
    return desktop;
}
