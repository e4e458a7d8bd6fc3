#include "app/desktop.h"

#include <algorithm>

Monitor playMonitor(const Desktop& desktop) {
    const auto primary = std::find_if(desktop.monitors.begin(), desktop.monitors.end(),
                                      [](const Monitor& m) { return m.primary; });
    if (primary != desktop.monitors.end()) {
        return *primary;
    }
    return desktop.monitors.empty() ? Monitor{} : desktop.monitors.front();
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
