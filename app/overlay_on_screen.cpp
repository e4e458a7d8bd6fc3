/*
 * Decides presses from the stored facts alone. takesPress joins tileAt and shows with the
 * rectangles of windows above; tiles are compared in frame pixels and windows in physical ones, so
 * the two points must not be swapped.
 */
#include "app/overlay_on_screen.h"

#include <algorithm>
#include <cstddef>

namespace {

bool inside(const ScreenRect& r, PixelPoint p) {
    // Right and bottom are exclusive, so tiles that share an edge never both hold a point.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

bool OverlayOnScreen::shows(size_t tile) const {
    return tile < tiles.size() && tiles[tile].visible && !tiles[tile].cloaked && !mainMinimized;
}

std::optional<size_t> OverlayOnScreen::tileAt(PixelPoint inFrame) const {
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (inside(tiles[i].rect, inFrame)) {
            return i;
        }
    }
    return std::nullopt;
}

bool OverlayOnScreen::takesPress(PixelPoint inFrame, PixelPoint physical, bool klotDrawn) const {
    const std::optional<size_t> tile = tileAt(inFrame);
    if (!klotDrawn || !tile || !shows(*tile)) {
        return false;
    }
    // The list is topmost first, so its first entries cover this tile; min keeps the range within
    // the list.
    const size_t above = std::min(tiles[*tile].windowsAboveIt, windowsAbove.size());
    return std::none_of(windowsAbove.begin(), windowsAbove.begin() + static_cast<ptrdiff_t>(above),
                        [&](const ScreenRect& window) { return inside(window, physical); });
}

bool OverlayOnScreen::pressPastTheHooksMeansGone(size_t tile, bool klotDrawn) const {
    return klotDrawn && shows(tile);
}
