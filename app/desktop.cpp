#include "app/desktop.h"

#include <algorithm>
#include <utility>

Monitor playMonitor(const Desktop& desktop) {
    return playMonitors(desktop).front();
}

std::vector<Monitor> playMonitors(const Desktop& desktop) {
    if (desktop.monitors.empty()) {
        return {Monitor{}};
    }
    auto primary = std::find_if(desktop.monitors.begin(), desktop.monitors.end(),
                                [](const Monitor& m) { return m.primary; });
    if (primary == desktop.monitors.end()) {
        primary = desktop.monitors.begin();
    }
    std::vector<Monitor> played{*primary};
    for (auto m = desktop.monitors.begin(); m != desktop.monitors.end(); ++m) {
        const ScreenRect& b = m->bounds;
        if (m != primary && b.left >= 0 && b.top >= 0 && b.right > b.left && b.bottom > b.top) {
            played.push_back(*m);
        }
    }
    return played;
}

PlayOutline playOutlineOf(const Desktop& desktop) {
    ScreenRect bounds{0, 0, 0, 0};
    std::vector<ScreenRect> rooms;
    for (const Monitor& m : playMonitors(desktop)) {
        bounds.right = std::max(bounds.right, m.bounds.right);
        bounds.bottom = std::max(bounds.bottom, m.bounds.bottom);
        rooms.push_back(
            {m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom - floorHeightOf(m)});
    }
    return outlineOf(bounds, std::move(rooms));
}

int32_t floorHeightOf(const Monitor& monitor) {
    const int32_t floor = monitor.bounds.bottom - monitor.workArea.bottom;
    const int32_t height = monitor.bounds.bottom - monitor.bounds.top;
    return floor > 0 && floor < height ? floor : 0;
}

void leaveOutBottomPanel(Monitor& monitor, const ScreenRect& panel) {
    const ScreenRect& screen = monitor.bounds;
    const bool alongBottom = panel.top > screen.top && panel.bottom >= screen.bottom &&
                             panel.left < screen.right && panel.right > screen.left &&
                             panel.right - panel.left >= (screen.right - screen.left) / 2;
    if (alongBottom) {
        monitor.workArea.bottom = std::min(monitor.workArea.bottom, panel.top);
    }
}
