#include "render/frame_tiles.h"

void FrameTiles::resize(int32_t wholeWidth, int32_t wholeHeight,
                        const std::vector<ScreenRect>& rects,
                        const std::vector<DeviceScale>& scales) {
    width = wholeWidth;
    height = wholeHeight;
    // The tiles kept there are, so that what points to one stays valid while their number
    // does not change.
    tiles.resize(rects.size());
    devices.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        tiles[i].resizeTile(wholeWidth, wholeHeight, rects[i]);
        devices[i].resize(tiles[i], i < scales.size() ? scales[i] : DeviceScale{});
    }
}

void FrameTiles::clear() {
    for (OverlayWindow& tile : tiles) {
        tile.clear();
    }
}
