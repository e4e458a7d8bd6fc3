/*
 * Measures the monitors and their work areas in root-window pixels, then shifts both so that the
 * primary's top-left corner is the origin. measure() builds on rootMonitors(), where workAreaOf()
 * gives each monitor a first work area that struts_ may replace. changeWith() tells which root
 * properties call for a new measure; perMonitor_ serves it alone, as workAreaOf() builds the
 * property's name afresh.
 */
#include "platform/x11/x11_work_area.h"

#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <string>

namespace {

ScreenRect rectOf(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
}

// Four 32-bit items from `at` on: x, y, width, height.
ScreenRect rectAt(const std::vector<unsigned long>& items, size_t at) {
    // Xlib hands 32-bit items over as longs; the cast keeps the low 32 bits, so a negative
    // coordinate keeps its sign.
    const auto item = [&](size_t i) { return static_cast<int32_t>(items[at + i]); };
    return rectOf(item(0), item(1), item(2), item(3));
}

}  // namespace

X11WorkArea::X11WorkArea(const X11Display& x)
    : x_(x),
      struts_(x),
      workArea_(x.atom("_NET_WORKAREA")),
      currentDesktop_(x.atom("_NET_CURRENT_DESKTOP")),
      perMonitor_(perMonitorWorkAreas()) {}

Atom X11WorkArea::perMonitorWorkAreas() const {
    const std::vector<unsigned long> current =
        x_.items(x_.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    // A missing property counts as desktop 0; desktop 2 gives _GTK_WORKAREAS_D2.
    const std::string name = "_GTK_WORKAREAS_D" + std::to_string(current.empty() ? 0 : current[0]);
    return x_.atom(name.c_str());
}

bool X11WorkArea::changeWith(Atom rootProperty) {
    // Renewed before the comparison below, so that later changes of the new desktop's areas are
    // recognised.
    if (rootProperty == currentDesktop_) {
        perMonitor_ = perMonitorWorkAreas();
    }
    return rootProperty == workArea_ || rootProperty == perMonitor_ ||
           rootProperty == currentDesktop_;
}

// The toolkit's per-monitor areas of the current desktop where a desktop publishes them, else
// the desktop's one work area cut to the monitor.
ScreenRect X11WorkArea::workAreaOf(const ScreenRect& monitor) const {
    const std::vector<unsigned long> current =
        x_.items(x_.root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const unsigned long desktop = current.empty() ? 0 : current[0];
    const std::string perMonitor = "_GTK_WORKAREAS_D" + std::to_string(desktop);
    const std::vector<unsigned long> areas = x_.items(x_.root, perMonitor.c_str(), XA_CARDINAL);
    // An incomplete group of four at the end is skipped; the first area that overlaps the monitor
    // wins.
    for (size_t i = 0; i + 3 < areas.size(); i += 4) {
        const ScreenRect inside = rectAt(areas, i).intersect(monitor);
        if (!inside.empty()) {
            return inside;
        }
    }
    const std::vector<unsigned long> workAreas = x_.items(x_.root, "_NET_WORKAREA", XA_CARDINAL);
    // Desktop 2 starts at item 8 and needs 12 items; with fewer, the whole monitor is the work
    // area.
    const size_t at = static_cast<size_t>(desktop) * 4;
    if (at + 3 < workAreas.size()) {
        const ScreenRect inside = rectAt(workAreas, at).intersect(monitor);
        if (!inside.empty()) {
            return inside;
        }
    }
    return monitor;
}

// In root-window pixels, the primary first; the whole screen where RandR reports none.
std::vector<Monitor> X11WorkArea::rootMonitors(Window overlay) {
    std::vector<Monitor> found;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x_.display, x_.root, True, &count);
    for (int i = 0; monitors != nullptr && i < count; ++i) {
        const ScreenRect bounds =
            rectOf(monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height);
        found.push_back({bounds, workAreaOf(bounds), monitors[i].primary != 0});
    }
    if (monitors != nullptr) {
        XRRFreeMonitors(monitors);
    }
    if (found.empty()) {
        const int screen = DefaultScreen(x_.display);
        const ScreenRect whole =
            rectOf(0, 0, DisplayWidth(x_.display, screen), DisplayHeight(x_.display, screen));
        found.push_back({whole, workAreaOf(whole), true});
    }
    // Needs the full list, as the struts are cut from all monitors together.
    struts_.leaveOut(found, overlay);
    // Stable, so the others keep RandR's order; with no primary marked, the first one reported
    // becomes the origin.
    std::stable_partition(found.begin(), found.end(), [](const Monitor& m) { return m.primary; });
    return found;
}

X11WorkArea::Measured X11WorkArea::measure(Window overlay) {
    Measured measured;
    measured.desktop.monitors = rootMonitors(overlay);
    // Play-area pixels start at the primary's top-left corner.
    const ScreenRect primary = measured.desktop.monitors.front().bounds;
    measured.primaryInRoot = {primary.left, primary.top};
    // `primary` is a copy, so shifting the first monitor leaves the offset intact: with the
    // primary at (1920, 0), a monitor at (0, 0) moves to (-1920, 0).
    for (Monitor& monitor : measured.desktop.monitors) {
        monitor.bounds = monitor.bounds.shifted(-primary.left, -primary.top);
        monitor.workArea = monitor.workArea.shifted(-primary.left, -primary.top);
    }
    return measured;
}
