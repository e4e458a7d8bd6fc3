#include "app/display_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

constexpr int32_t LEAST_PERCENT = 100;
constexpr int32_t MOST_PERCENT = 400;

// Rounded to the nearest, halves away from zero.
int32_t roundedDiv(int64_t a, int64_t b) {
    return static_cast<int32_t>(a >= 0 ? (a + b / 2) / b : (a - b / 2) / b);
}

// Physical pixels as logical ones at the scale; a size is rounded up, so that every physical
// pixel shows one of its own monitor's.
int32_t logicalOffset(int32_t physical, DeviceScale scale) {
    return roundedDiv(int64_t{physical} * 100, scale.percent);
}
int32_t logicalSize(int32_t physical, DeviceScale scale) {
    return static_cast<int32_t>((int64_t{physical} * 100 + scale.percent - 1) / scale.percent);
}

bool spansOverlap(int32_t first, int32_t last, int32_t otherFirst, int32_t otherLast) {
    return first < otherLast && otherFirst < last;
}

// Where the monitor's logical top-left corner lies beside one already laid out that it
// touches or mirrors; nothing when it does neither.
std::optional<PixelPoint> originBeside(const ScreenRect& physical, DeviceScale scale,
                                       const ScaledMonitor& placed) {
    const ScreenRect& p = placed.physical;
    const ScreenRect& l = placed.logical;
    const int32_t alongX = l.left + logicalOffset(physical.left - p.left, placed.scale);
    const int32_t alongY = l.top + logicalOffset(physical.top - p.top, placed.scale);
    const bool rowsMeet = spansOverlap(physical.top, physical.bottom, p.top, p.bottom);
    const bool columnsMeet = spansOverlap(physical.left, physical.right, p.left, p.right);
    if (rowsMeet && physical.left == p.right) {
        return PixelPoint{l.right, alongY};
    }
    if (rowsMeet && physical.right == p.left) {
        return PixelPoint{l.left - logicalSize(physical.width(), scale), alongY};
    }
    if (columnsMeet && physical.top == p.bottom) {
        return PixelPoint{alongX, l.bottom};
    }
    if (columnsMeet && physical.bottom == p.top) {
        return PixelPoint{alongX, l.top - logicalSize(physical.height(), scale)};
    }
    if (rowsMeet && columnsMeet) {
        return PixelPoint{alongX, alongY};
    }
    return std::nullopt;
}

ScreenRect logicalRectAt(PixelPoint origin, const ScreenRect& physical, DeviceScale scale) {
    return {origin.x, origin.y, origin.x + logicalSize(physical.width(), scale),
            origin.y + logicalSize(physical.height(), scale)};
}

// The work area's edges keep their distance from the monitor's, at its scale.
ScreenRect logicalWorkArea(const PhysicalMonitor& m, const ScaledMonitor& scaled) {
    const ScreenRect& b = m.bounds;
    const ScreenRect& w = m.workArea;
    const ScreenRect& l = scaled.logical;
    const DeviceScale s = scaled.scale;
    return {l.left + logicalOffset(w.left - b.left, s), l.top + logicalOffset(w.top - b.top, s),
            l.right - logicalOffset(b.right - w.right, s),
            l.bottom - logicalOffset(b.bottom - w.bottom, s)};
}

size_t primaryIndex(const std::vector<PhysicalMonitor>& monitors) {
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const PhysicalMonitor& m) { return m.primary; });
    return primary == monitors.end() ? 0 : static_cast<size_t>(primary - monitors.begin());
}

}  // namespace

DeviceScale scaleOfDpi(int dpi) {
    return {std::clamp(roundedDiv(int64_t{dpi} * 100, DEFAULT_DPI), LEAST_PERCENT, MOST_PERCENT)};
}

// Laid out outward from the primary, each round taking every monitor that touches one laid
// out before it.
ScaledScreen logicalScreenOf(const std::vector<PhysicalMonitor>& monitors) {
    ScaledScreen screen;
    if (monitors.empty()) {
        return screen;
    }
    std::vector<std::optional<ScaledMonitor>> laid(monitors.size());
    const size_t primary = primaryIndex(monitors);
    const PhysicalMonitor& first = monitors[primary];
    const DeviceScale firstScale = scaleOfDpi(first.dpi);
    laid[primary] = ScaledMonitor{
        first.bounds,
        logicalRectAt({first.bounds.left, first.bounds.top}, first.bounds, firstScale), firstScale};
    for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = 0; i < monitors.size(); ++i) {
            const DeviceScale scale = scaleOfDpi(monitors[i].dpi);
            for (size_t j = 0; j < monitors.size() && !laid[i]; ++j) {
                const auto origin =
                    laid[j] ? originBeside(monitors[i].bounds, scale, *laid[j]) : std::nullopt;
                if (origin) {
                    laid[i] =
                        ScaledMonitor{monitors[i].bounds,
                                      logicalRectAt(*origin, monitors[i].bounds, scale), scale};
                    grew = true;
                }
            }
        }
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        const PhysicalMonitor& m = monitors[i];
        if (!laid[i]) {
            const DeviceScale scale = scaleOfDpi(m.dpi);
            const PixelPoint origin{
                first.bounds.left + logicalOffset(m.bounds.left - first.bounds.left, firstScale),
                first.bounds.top + logicalOffset(m.bounds.top - first.bounds.top, firstScale)};
            laid[i] = ScaledMonitor{m.bounds, logicalRectAt(origin, m.bounds, scale), scale};
        }
        screen.monitors.push_back(*laid[i]);
        screen.desktop.monitors.push_back(
            {laid[i]->logical, logicalWorkArea(m, *laid[i]), m.primary, laid[i]->scale});
    }
    return screen;
}

PixelPoint logicalFromPhysical(PixelPoint physical, const std::vector<ScaledMonitor>& monitors,
                               PixelPoint frameOrigin) {
    if (monitors.empty()) {
        return physical;
    }
    const auto holding =
        std::find_if(monitors.begin(), monitors.end(),
                     [&](const ScaledMonitor& m) { return m.physical.contains(physical); });
    const ScaledMonitor& on = holding == monitors.end() ? monitors.front() : *holding;
    const DeviceScale s = on.scale;
    const PixelPoint device{
        s.deviceOf(on.logical.left - frameOrigin.x) + physical.x - on.physical.left,
        s.deviceOf(on.logical.top - frameOrigin.y) + physical.y - on.physical.top};
    const PixelPoint inFrame = s.logicalOf(device);
    return {inFrame.x + frameOrigin.x, inFrame.y + frameOrigin.y};
}

ScreenRect physicalTileOf(const ScreenRect& tileInFrame, const std::vector<ScaledMonitor>& monitors,
                          PixelPoint frameOrigin) {
    const ScreenRect tile = tileInFrame.shifted(frameOrigin.x, frameOrigin.y);
    std::optional<ScreenRect> around;
    for (const ScaledMonitor& m : monitors) {
        if (!m.logical.intersect(tile).empty()) {
            around = around ? around->united(m.physical) : m.physical;
        }
    }
    return around.value_or(ScreenRect{});
}
