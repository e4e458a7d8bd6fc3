#include "render/coarse_shape.h"
#include "render/hit_map.h"
#include "render/overlay_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

uint8_t* pixelOf(const FrameBuffer& frame, int32_t x, int32_t y) {
    return frame.bits + static_cast<ptrdiff_t>(y) * frame.stride + 4 * x;
}

void draw(OverlayWindow& window, int32_t x, int32_t y, uint8_t alpha = 255) {
    const uint8_t colour[4] = {40, 30, 200, alpha};
    std::memcpy(pixelOf(window.frame, x, y), colour, sizeof(colour));
}

struct Band {
    int32_t rows;
    std::vector<std::pair<int32_t, int32_t>> runs;
};

struct BandCase {
    const char* what;
    std::vector<Band> bands;
    size_t rectangles;
};

// 150 pixels wide, so that runs cross the hit map's words at 64 and 128.
TEST(BandedRectangleCount, CountsEachRunOnceForRowsAlikeInARow) {
    const std::vector<std::pair<int32_t, int32_t>> one{{3, 70}};
    const std::vector<std::pair<int32_t, int32_t>> two{{0, 10}, {120, 150}};
    const BandCase cases[] = {
        {"nothing drawn", {{12, {}}}, 0},
        {"one row of one run", {{1, one}}, 1},
        {"rows alike", {{5, two}}, 2},
        {"a row unlike its neighbours", {{3, one}, {1, two}, {4, one}}, 4},
        {"rows alike with an empty row between", {{2, one}, {1, {}}, {2, one}}, 2},
        {"rows alike below an empty start", {{3, {}}, {4, two}}, 2},
    };
    for (const BandCase& c : cases) {
        OverlayWindow window;
        window.resize(150, 16);
        int32_t y = 0;
        for (const Band& band : c.bands) {
            for (int32_t row = 0; row < band.rows; ++row, ++y) {
                for (const auto& [x0, x1] : band.runs) {
                    for (int32_t x = x0; x < x1; ++x) {
                        draw(window, x, y, static_cast<uint8_t>(1 + x % 255));
                    }
                }
            }
        }
        HitMap map;
        map.resize({{0, 0, 150, 16}});
        map.update(window, {0, 0, 150, 16});
        EXPECT_EQ(bandedRectangleCount(map, {0, 0, 150, 16}), c.rectangles) << c.what;
    }
}

TEST(CoarseShape, AlignsAreasToWholeCellsInsideTheScreen) {
    const std::pair<ScreenRect, ScreenRect> cases[] = {
        {{9, 17, 11, 18}, {8, 16, 16, 24}},
        {{-5, -5, 3, 3}, {0, 0, 8, 8}},
        {{16, 8, 24, 16}, {16, 8, 24, 16}},
        {{1915, 1075, 1930, 1090}, {1912, 1072, 1920, 1080}},
    };
    for (const auto& [area, aligned] : cases) {
        const ScreenRect got = alignedToCells(area, 1920, 1080);
        EXPECT_EQ((std::vector{got.left, got.top, got.right, got.bottom}),
                  (std::vector{aligned.left, aligned.top, aligned.right, aligned.bottom}))
            << area.left << ", " << area.top;
    }
}

// A frame as fine as a frame can be, every other pixel drawn at random, on a screen of the
// usual size: far too many rectangles for Wine, which its coarse shape brings down to the cells'
// bound while every drawn pixel keeps its value and nothing is added outside the drawn cells.
TEST(CoarseShape, FillsTheDrawnCellsOfTheFinestFrameToFewRectangles) {
    constexpr int32_t WIDTH = 1920;
    constexpr int32_t HEIGHT = 1080;
    OverlayWindow window;
    window.resize(WIDTH, HEIGHT);
    std::mt19937 random(5);
    // The lower right quarter stays empty.
    for (int32_t y = 1; y < HEIGHT; ++y) {
        for (int32_t x = static_cast<int32_t>(random() % 2); x < WIDTH; x += 2) {
            if (x < WIDTH / 2 || y < HEIGHT / 2) {
                draw(window, x, y);
            }
        }
    }
    const ScreenRect screen{0, 0, WIDTH, HEIGHT};
    HitMap fine;
    fine.resize({screen});
    fine.update(window, screen);
    EXPECT_GT(bandedRectangleCount(fine, screen), 40000u);

    OverlayWindow filled;
    filled.resize(WIDTH, HEIGHT);
    std::memcpy(filled.frame.bits, window.frame.bits,
                static_cast<size_t>(HEIGHT) * static_cast<size_t>(window.frame.stride));
    const FrameBuffer& surface = filled.frame;
    fillCoveredCells(fine, {0, 0}, screen, surface);
    HitMap coarse;
    coarse.resize({screen});
    coarse.update(filled, screen);
    EXPECT_LE(bandedRectangleCount(coarse, screen),
              size_t{(WIDTH / SHAPE_CELL / 2) * (HEIGHT / SHAPE_CELL)});

    const uint8_t faintest[4] = {0, 0, 0, 1};
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const uint8_t* was = pixelOf(window.frame, x, y);
            const uint8_t* now = pixelOf(surface, x, y);
            const bool cellDrawn =
                x / SHAPE_CELL * SHAPE_CELL < WIDTH / 2 || y / SHAPE_CELL * SHAPE_CELL < HEIGHT / 2;
            const uint8_t* want = was[3] != 0 ? was : cellDrawn ? faintest : was;
            ASSERT_EQ(std::memcmp(now, want, 4), 0) << x << ", " << y;
        }
    }
}

// Only the cells inside the area are filled, and only those that hold a drawn pixel: in a tile
// at the frame's origin and in one right of it, whose cells are its own.
TEST(CoarseShape, FillsOnlyDrawnCellsInsideTheArea) {
    const ScreenRect tiles[] = {{0, 0, 64, 32}, {64, 0, 128, 32}};
    for (const ScreenRect& tile : tiles) {
        OverlayWindow window;
        window.resizeTile(128, 32, tile);
        draw(window, 9, 17);
        draw(window, 40, 17);
        HitMap map;
        map.resize({tiles[0], tiles[1]});
        map.update(window, tile);
        fillCoveredCells(map, {tile.left, tile.top}, {0, 16, 32, 24}, window.frame);
        for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                const bool filled = x >= 8 && x < 16 && y >= 16 && y < 24;
                const bool drawn = (x == 9 || x == 40) && y == 17;
                ASSERT_EQ(pixelOf(window.frame, x, y)[3], drawn    ? 255
                                                          : filled ? 1
                                                                   : 0)
                    << "tile at " << tile.left << ": " << x << ", " << y;
            }
        }
    }
}

}  // namespace
