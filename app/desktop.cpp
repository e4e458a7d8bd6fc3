#include "app/desktop.h"

#include <algorithm>
#include <utility>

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
        if (m != primary && b.right > b.left && b.bottom > b.top) {
            played.push_back(*m);
        }
    }
    return played;
}

namespace {

ScreenRect around(const ScreenRect& a, const ScreenRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

ScreenRect aroundPlayed(const std::vector<Monitor>& played) {
    ScreenRect all = played.front().bounds;
    for (const Monitor& m : played) {
        all = around(all, m.bounds);
    }
    return all;
}

ScreenRect relativeTo(const ScreenRect& r, PixelPoint origin) {
    return {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
}

}  // namespace

PixelPoint frameOriginOf(const Desktop& desktop) {
    const ScreenRect all = aroundPlayed(playMonitors(desktop));
    return {all.left, all.top};
}

std::vector<ScreenRect> frameTilesOf(const Desktop& desktop) {
    const PixelPoint origin = frameOriginOf(desktop);
    std::vector<ScreenRect> tiles;
    for (const Monitor& m : playMonitors(desktop)) {
        ScreenRect tile = relativeTo(m.bounds, origin);
        // A tile that overlaps this one is taken into it, and the grown one looked at again.
        for (auto other = tiles.begin(); other != tiles.end();) {
            if (overlap(*other, tile)) {
                tile = around(*other, tile);
                tiles.erase(other);
                other = tiles.begin();
            } else {
                ++other;
            }
        }
        tiles.push_back(tile);
    }
    return tiles;
}

PlayOutline playOutlineOf(const Desktop& desktop) {
    const std::vector<Monitor> played = playMonitors(desktop);
    const ScreenRect all = aroundPlayed(played);
    const PixelPoint origin{all.left, all.top};
    std::vector<ScreenRect> rooms;
    for (const Monitor& m : played) {
        rooms.push_back(relativeTo(
            {m.bounds.left, m.bounds.top, m.bounds.right, m.bounds.bottom - floorHeightOf(m)},
            origin));
    }
    return outlineOf(relativeTo(all, origin), std::move(rooms));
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
