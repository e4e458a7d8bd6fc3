/*
 * Packs the coverage of the tiles 64 pixels to a word and answers point lookups from it. resize
 * builds a zeroed layout and publishes it through current_; update then rewrites one tile's words
 * from its frame's alpha bytes, and covers reads whichever layout current_ names at that moment.
 * resize and update share layouts_ without a lock, so both belong on one thread.
 */
#include "render/hit_map.h"

#include "render/overlay_window.h"

#include <algorithm>
#include <cstddef>

namespace {

// Maps kept for readers that loaded one before a resize.
constexpr size_t RETIRED_MAPS_KEPT = 3;

}  // namespace

HitMap::HitMap() {
    // An empty layout from the start, so that current_ is not null for a reader and layouts_ has a
    // last element for update.
    resize({});
}

void HitMap::resize(const std::vector<ScreenRect>& tiles) {
    auto layout = std::make_unique<Layout>();
    for (const ScreenRect& tile : tiles) {
        Grid& grid = layout->emplace_back();
        grid.rect = {tile.left, tile.top, std::max(tile.right, tile.left),
                     std::max(tile.bottom, tile.top)};
        // Rounded up: a tile 65 pixels wide takes two words a row.
        grid.wordsPerRow = (grid.rect.width() + 63) / 64;
        const size_t count =
            static_cast<size_t>(grid.wordsPerRow) * static_cast<size_t>(grid.rect.height());
        grid.words = std::make_unique<std::atomic<uint64_t>[]>(count);
        for (size_t i = 0; i < count; ++i) {
            grid.words[i].store(0, std::memory_order_relaxed);
        }
    }
    // Runs are reported left to right along a row.
    std::sort(layout->begin(), layout->end(),
              [](const Grid& a, const Grid& b) { return a.rect.left < b.rect.left; });
    // Release pairs with the readers' acquire: a thread that sees the new pointer also sees the
    // sorted, zeroed grids behind it.
    current_.store(layout.get(), std::memory_order_release);
    layouts_.push_back(std::move(layout));
    if (layouts_.size() > RETIRED_MAPS_KEPT + 1) {
        layouts_.pop_front();
    }
}

void HitMap::update(const OverlayWindow& window, const ScreenRect& area) {
    Layout& layout = *layouts_.back();
    const ScreenRect shown = window.area();
    // The top-left corner identifies the tile; a differing size is handled by the clipping below.
    const auto grid = std::find_if(layout.begin(), layout.end(), [&](const Grid& g) {
        return g.rect.left == shown.left && g.rect.top == shown.top;
    });
    if (grid == layout.end()) {
        return;
    }
    const FrameBuffer& frame = window.frame;
    // In the tile's own columns and rows.
    const int32_t left = std::max(area.left, shown.left) - shown.left;
    const int32_t right = std::min({area.right, grid->rect.right, shown.right}) - shown.left;
    const int32_t bottom = std::min({area.bottom, grid->rect.bottom, shown.bottom}) - shown.top;
    if (frame.bits == nullptr || left >= right) {
        return;
    }
    for (int32_t y = std::max(area.top, shown.top) - shown.top; y < bottom; ++y) {
        // Alpha is the fourth byte of each pixel.
        const uint8_t* alpha = frame.bits + static_cast<ptrdiff_t>(y) * frame.stride + 3;
        for (int32_t index = left / 64; index * 64 < right; ++index) {
            const int32_t from = std::max(left, index * 64);
            const int32_t to = std::min(right, index * 64 + 64);
            // Without a branch per pixel: a whole frame is a couple of million of them.
            uint64_t bits = 0;
            for (int32_t x = from; x < to; ++x) {
                bits |= static_cast<uint64_t>(alpha[4 * x] != 0) << (x - index * 64);
            }
            // Selects the pixels being replaced, so that the word's bits outside the area survive.
            // Columns 60 to 69 touch bits 60 to 63 of word 0 and bits 0 to 5 of word 1. A full
            // word is its own case because shifting by 64 is undefined.
            const uint64_t mask =
                (to - from == 64 ? ~uint64_t{0} : ((uint64_t{1} << (to - from)) - 1))
                << (from - index * 64);
            std::atomic<uint64_t>& word =
                grid->words[static_cast<size_t>(y) * static_cast<size_t>(grid->wordsPerRow) +
                            static_cast<size_t>(index)];
            // A separate load and store are enough while one thread writes.
            word.store((word.load(std::memory_order_relaxed) & ~mask) | bits,
                       std::memory_order_relaxed);
        }
    }
}

bool HitMap::covers(int32_t x, int32_t y) const {
    for (const Grid& grid : *current_.load(std::memory_order_acquire)) {
        const ScreenRect& r = grid.rect;
        if (r.contains({x, y})) {
            // Column 70 of a tile is bit 6 of word 1.
            return (grid.word(y - r.top, (x - r.left) / 64) >> ((x - r.left) % 64)) & 1u;
        }
    }
    return false;
}
