#include "render/hit_map.h"

#include "render/overlay_window.h"

#include <algorithm>
#include <cstddef>

namespace {

// Maps kept for readers that loaded one before a resize.
constexpr size_t RETIRED_MAPS_KEPT = 3;

}  // namespace

HitMap::HitMap() {
    resize(0, 0);
}

void HitMap::resize(int32_t width, int32_t height) {
    auto grid = std::make_unique<Grid>();
    grid->width = std::max(width, 0);
    grid->height = std::max(height, 0);
    grid->wordsPerRow = (grid->width + 63) / 64;
    const size_t count = static_cast<size_t>(grid->wordsPerRow) * static_cast<size_t>(grid->height);
    grid->words = std::make_unique<std::atomic<uint64_t>[]>(count);
    for (size_t i = 0; i < count; ++i) {
        grid->words[i].store(0, std::memory_order_relaxed);
    }
    current_.store(grid.get(), std::memory_order_release);
    grids_.push_back(std::move(grid));
    if (grids_.size() > RETIRED_MAPS_KEPT + 1) {
        grids_.pop_front();
    }
}

void HitMap::update(const FrameBuffer& frame, const ScreenRect& area) {
    Grid& grid = *grids_.back();
    const int32_t left = std::max(area.left, 0);
    const int32_t right = std::min({area.right, grid.width, frame.width});
    const int32_t bottom = std::min({area.bottom, grid.height, frame.height});
    if (frame.bits == nullptr || left >= right) {
        return;
    }
    for (int32_t y = std::max(area.top, 0); y < bottom; ++y) {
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
            const uint64_t mask =
                (to - from == 64 ? ~uint64_t{0} : ((uint64_t{1} << (to - from)) - 1))
                << (from - index * 64);
            std::atomic<uint64_t>& word =
                grid.words[static_cast<size_t>(y) * static_cast<size_t>(grid.wordsPerRow) +
                           static_cast<size_t>(index)];
            word.store((word.load(std::memory_order_relaxed) & ~mask) | bits,
                       std::memory_order_relaxed);
        }
    }
}

bool HitMap::covers(int32_t x, int32_t y) const {
    const Grid& grid = *current_.load(std::memory_order_acquire);
    if (x < 0 || y < 0 || x >= grid.width || y >= grid.height) {
        return false;
    }
    return (grid.word(y, x / 64) >> (x % 64)) & 1u;
}
