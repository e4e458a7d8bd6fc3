/*
 * Turns outputs placed in the compositor's layout into a Desktop measured from the primary
 * output's top-left corner. primaryOutputOf yields an index, and desktopOfOutputs subtracts that
 * output's corner from the rectangles of all outputs.
 */
#include "app/outputs.h"

#include <algorithm>
#include <utility>

namespace {

bool holdsOrigin(const ScreenRect& r) {
    return r.contains({0, 0});
}

ScreenRect workAreaOf(const OutputFacts& output) {
    if (!output.usable) {
        return output.logical;
    }
    const ScreenRect inside = output.usable->intersect(output.logical);
    return inside.empty() ? output.logical : inside;
}

}  // namespace

size_t primaryOutputOf(const std::vector<OutputFacts>& outputs) {
    auto primary = std::find_if(outputs.begin(), outputs.end(),
                                [](const OutputFacts& o) { return holdsOrigin(o.logical); });
    if (primary == outputs.end()) {
        primary = std::min_element(outputs.begin(), outputs.end(),
                                   [](const OutputFacts& a, const OutputFacts& b) {
                                       // The pair compares top before left: an output at left 900,
                                       // top 0 comes before one at left 10, top 200.
                                       return std::pair(a.logical.top, a.logical.left) <
                                              std::pair(b.logical.top, b.logical.left);
                                   });
    }
    // The 0 for an empty list is no valid index, so a caller has to test for emptiness first, as
    // desktopOfOutputs does.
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
        // With the primary at (100, 50), an output at (2020, 50) moves to (1920, 0); its work area
        // moves by the same amount.
        return Monitor{o.logical.shifted(-origin.x, -origin.y),
                       workAreaOf(o).shifted(-origin.x, -origin.y), isPrimary, o.scale};
    };
    desktop.monitors.push_back(monitorOf(outputs[primary], true));
    for (size_t i = 0; i < outputs.size(); ++i) {
        if (i != primary) {
            desktop.monitors.push_back(monitorOf(outputs[i], false));
        }
    }
    return desktop;
}
