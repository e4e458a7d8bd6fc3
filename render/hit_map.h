#pragma once

#include "physics/pixel_point.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>

struct FrameBuffer;

// What the last frame shown has where: one bit per pixel, set where that pixel is not fully
// transparent. The main thread writes it right after each present; another thread (a hook
// asking "take this press?") may read it at any time without a lock and sees each 64-pixel
// word either before or after the present. A resize publishes a new map and keeps the last
// few old ones, so that a reader that loaded one just before never reads freed memory: one
// read takes microseconds, the screen changes at a person's pace.
class HitMap {
public:
    HitMap();
    HitMap(const HitMap&) = delete;
    HitMap& operator=(const HitMap&) = delete;

    // A map of this size with nothing covered.
    void resize(int32_t width, int32_t height);
    // Takes the coverage of the frame inside area (main thread only).
    void update(const FrameBuffer& frame, const ScreenRect& area);

    // False outside the map.
    bool covers(int32_t x, int32_t y) const;
    int32_t width() const { return current_.load(std::memory_order_acquire)->width; }
    int32_t height() const { return current_.load(std::memory_order_acquire)->height; }
    // Calls f(y, x0, x1) for each run [x0, x1) of covered pixels inside area, row by row from
    // the top and left to right.
    template <typename F>
    void forEachRun(const ScreenRect& area, F f) const;

private:
    struct Grid {
        int32_t width = 0;
        int32_t height = 0;
        int32_t wordsPerRow = 0;
        std::unique_ptr<std::atomic<uint64_t>[]> words;

        uint64_t word(int32_t y, int32_t index) const {
            return words[static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow) +
                         static_cast<size_t>(index)]
                .load(std::memory_order_relaxed);
        }
    };

    // The newest last.
    std::deque<std::unique_ptr<Grid>> grids_;
    std::atomic<const Grid*> current_{nullptr};
};

template <typename F>
void HitMap::forEachRun(const ScreenRect& area, F f) const {
    const Grid& grid = *current_.load(std::memory_order_acquire);
    const int32_t left = std::max(area.left, 0);
    const int32_t right = std::min(area.right, grid.width);
    for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, grid.height); ++y) {
        int32_t x = left;
        while (x < right) {
            // The first covered pixel from x, then the first uncovered one after it.
            const auto next = [&](int32_t from, bool covered) {
                while (from < right) {
                    const uint64_t bits = grid.word(y, from / 64) ^ (covered ? 0 : ~uint64_t{0});
                    const uint64_t ahead = bits >> (from % 64);
                    if (ahead != 0) {
                        return std::min(right, from + std::countr_zero(ahead));
                    }
                    from = (from / 64 + 1) * 64;
                }
                return right;
            };
            const int32_t x0 = next(x, true);
            if (x0 >= right) {
                break;
            }
            const int32_t x1 = next(x0, false);
            f(y, x0, x1);
            x = x1;
        }
    }
}
