#include "render/frame_tiles.h"

void FrameTiles::resize(int32_t wholeWidth, int32_t wholeHeight,
                        const std::vector<ScreenRect>& rects) {
    width = wholeWidth;
    height = wholeHeight;
    // The tiles kept there are, so that what points to one stays valid while their number
    // does not change.
    tiles.resize(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        tiles[i].resizeTile(wholeWidth, wholeHeight, rects[i]);
    }
}

void FrameTiles::clear() {
    for (OverlayWindow& tile : tiles) {
        tile.clear();
    }
}
