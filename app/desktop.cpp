#include "app/desktop.h"

#include "klots/play_area.h"

#include <algorithm>
#include <utility>

Desktop logicalDesktopOf(const Desktop& device, DeviceScale scale) {
    Desktop logical = device;
    for (Monitor& m : logical.monitors) {
        m.bounds = scale.logicalOf(m.bounds);
        m.workArea = scale.logicalOf(m.workArea);
        m.scale = scale;
    }
    return logical;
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
        if (m != primary && b.right > b.left && b.bottom > b.top) {
            played.push_back(*m);
        }
    }
    return played;
}

namespace {

ScreenRect aroundPlayed(const std::vector<Monitor>& played) {
    ScreenRect all = played.front().bounds;
    for (const Monitor& m : played) {
        all = all.united(m.bounds);
    }
    return all;
}

// A monitor's room begins at its top edge, or FLOOR_LIFT above it where it lies against the
// bottom edge of another without a panel there: that one's lifted floor leaves no ledge
// between them, and klots pass from one to the other as before.
int32_t roomTopOf(const Monitor& monitor, const std::vector<Monitor>& played) {
    const ScreenRect& m = monitor.bounds;
    for (const Monitor& other : played) {
        const ScreenRect& o = other.bounds;
        if (o.bottom == m.top && o.left < m.right && o.right > m.left &&
            floorHeightOf(other) == 0) {
            return m.top - FLOOR_LIFT;
        }
    }
    return m.top;
}

// A monitor's room ends WALL_INSET left of its right edge, or at it where another monitor
// lies against that edge, so that klots pass from one to the other as before.
int32_t roomRightOf(const Monitor& monitor, const std::vector<Monitor>& played) {
    const ScreenRect& m = monitor.bounds;
    for (const Monitor& other : played) {
        const ScreenRect& o = other.bounds;
        if (o.left == m.right && o.top < m.bottom && o.bottom > m.top) {
            return m.right;
        }
    }
    return m.right - WALL_INSET;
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
        ScreenRect tile = m.bounds.shifted(-origin.x, -origin.y);
        // A tile that overlaps this one is taken into it, and the grown one looked at again.
        for (auto other = tiles.begin(); other != tiles.end();) {
            if (!other->intersect(tile).empty()) {
                tile = other->united(tile);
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

std::vector<DeviceScale> tileScalesOf(const Desktop& desktop) {
    const PixelPoint origin = frameOriginOf(desktop);
    std::vector<DeviceScale> scales;
    for (const ScreenRect& tile : frameTilesOf(desktop)) {
        DeviceScale largest;
        for (const Monitor& m : playMonitors(desktop)) {
            const ScreenRect inFrame = m.bounds.shifted(-origin.x, -origin.y);
            if (!inFrame.intersect(tile).empty() && m.scale.percent > largest.percent) {
                largest = m.scale;
            }
        }
        scales.push_back(largest);
    }
    return scales;
}

PlayOutline playOutlineOf(const Desktop& desktop) {
    const std::vector<Monitor> played = playMonitors(desktop);
    const ScreenRect all = aroundPlayed(played);
    const PixelPoint origin{all.left, all.top};
    std::vector<ScreenRect> rooms;
    for (const Monitor& m : played) {
        const ScreenRect room{m.bounds.left, roomTopOf(m, played), roomRightOf(m, played),
                              m.bounds.bottom - floorHeightOf(m) - FLOOR_LIFT};
        rooms.push_back(room.shifted(-origin.x, -origin.y));
    }
    return outlineOf(all.shifted(-origin.x, -origin.y), std::move(rooms));
}

int32_t floorHeightOf(const Monitor& monitor) {
    const int32_t floor = monitor.bounds.bottom - monitor.workArea.bottom;
    return floor > 0 && floor < monitor.bounds.height() ? floor : 0;
}

void leaveOutBottomPanel(Monitor& monitor, const ScreenRect& panel) {
    const ScreenRect& screen = monitor.bounds;
    const bool alongBottom = panel.top > screen.top && panel.bottom >= screen.bottom &&
                             panel.left < screen.right && panel.right > screen.left &&
                             panel.width() >= screen.width() / 2;
    if (alongBottom) {
        monitor.workArea.bottom = std::min(monitor.workArea.bottom, panel.top);
    }
}
