#pragma once

#include "physics/pixel_point.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct OverlayWindow;

// What the last frame shown has where, in the whole frame's pixels: one bit per pixel of each
// tile, set where that pixel is not fully transparent; what no tile holds is never covered.
// The main thread writes it right after each present; another thread (a hook asking "take this
// press?") may read it at any time without a lock and sees each 64-pixel word either before or
// after the present. A resize publishes a new map and keeps the last few old ones, so that a
// reader that loaded one just before never reads freed memory: one read takes microseconds,
// the screen changes at a person's pace.
class HitMap {
public:
    HitMap();
    HitMap(const HitMap&) = delete;
    HitMap& operator=(const HitMap&) = delete;

    // A map of these tiles (which do not overlap) with nothing covered.
    void resize(const std::vector<ScreenRect>& tiles);
    // Takes the coverage of a tile's frame inside area (main thread only); a tile the map was
    // not made for changes nothing.
    void update(const OverlayWindow& tile, const ScreenRect& area);

    // False outside every tile.
    bool covers(int32_t x, int32_t y) const;
    // Calls f(y, x0, x1) for each run [x0, x1) of covered pixels inside area, row by row from
    // the top and left to right; a run ends at a tile's edge.
    template <typename F>
    void forEachRun(const ScreenRect& area, F f) const;

private:
    struct Grid {
        ScreenRect rect;
        int32_t wordsPerRow = 0;
        std::unique_ptr<std::atomic<uint64_t>[]> words;

        uint64_t word(int32_t y, int32_t index) const {
            return words[static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow) +
                         static_cast<size_t>(index)]
                .load(std::memory_order_relaxed);
        }
    };

    // The tiles' grids, left to right.
    using Layout = std::vector<Grid>;

    template <typename F>
    static void forEachRunOfRow(const Grid& grid, int32_t y, int32_t left, int32_t right, F& f);

    // The newest last.
    std::deque<std::unique_ptr<Layout>> layouts_;
    std::atomic<const Layout*> current_{nullptr};
};

template <typename F>
void HitMap::forEachRun(const ScreenRect& area, F f) const {
    const Layout& layout = *current_.load(std::memory_order_acquire);
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (const Grid& grid : layout) {
            if (y >= grid.rect.top && y < grid.rect.bottom) {
                forEachRunOfRow(grid, y, std::max(area.left, grid.rect.left),
                                std::min(area.right, grid.rect.right), f);
            }
        }
    }
}

template <typename F>
void HitMap::forEachRunOfRow(const Grid& grid, int32_t y, int32_t left, int32_t right, F& f) {
    // In the grid's own columns and rows.
    const int32_t row = y - grid.rect.top;
    const int32_t shift = grid.rect.left;
    const int32_t end = right - shift;
    int32_t x = left - shift;
    while (x < end) {
        // The first covered pixel from x, then the first uncovered one after it.
        const auto next = [&](int32_t from, bool covered) {
            while (from < end) {
                const uint64_t bits = grid.word(row, from / 64) ^ (covered ? 0 : ~uint64_t{0});
                const uint64_t ahead = bits >> (from % 64);
                if (ahead != 0) {
                    return std::min(end, from + std::countr_zero(ahead));
                }
                from = (from / 64 + 1) * 64;
            }
            return end;
        };
        const int32_t x0 = next(x, true);
        if (x0 >= end) {
            break;
        }
        const int32_t x1 = next(x0, false);
        f(y, x0 + shift, x1 + shift);
        x = x1;
    }
}
