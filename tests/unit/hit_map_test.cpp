#include "render/hit_map.h"
#include "render/overlay_window.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

void setAlpha(OverlayWindow& window, int32_t x, int32_t y, uint8_t alpha) {
    window.frame.bits[static_cast<ptrdiff_t>(y) * window.frame.stride + 4 * x + 3] = alpha;
}

bool opaqueAt(const OverlayWindow& window, int32_t x, int32_t y) {
    return window.frame.bits[static_cast<ptrdiff_t>(y) * window.frame.stride + 4 * x + 3] != 0;
}

// 150 pixels wide: runs cross the words at 64 and 128 and end at the right edge mid-word.
class HitMapOfFrame : public testing::Test {
protected:
    static constexpr int32_t WIDTH = 150;
    static constexpr int32_t HEIGHT = 6;

    void SetUp() override {
        window.resize(WIDTH, HEIGHT);
        map.resize({{0, 0, WIDTH, HEIGHT}});
        std::mt19937 rng(17);
        for (int32_t y = 0; y < HEIGHT; ++y) {
            for (int32_t x = 0; x < WIDTH; ++x) {
                // Runs of several pixels, and alpha values from faint to full.
                if (rng() % 5 == 0) {
                    coverage = !coverage;
                }
                setAlpha(window, x, y, coverage ? static_cast<uint8_t>(1 + rng() % 255) : 0);
            }
        }
        setAlpha(window, WIDTH - 1, 2, 255);
    }

    // The runs forEachRun reports and the runs the frame's own pixels give.
    std::vector<std::tuple<int32_t, int32_t, int32_t>> runsOfMap(const ScreenRect& area) const {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> runs;
        map.forEachRun(area,
                       [&](int32_t y, int32_t x0, int32_t x1) { runs.emplace_back(y, x0, x1); });
        return runs;
    }
    std::vector<std::tuple<int32_t, int32_t, int32_t>> runsOfFrame(const ScreenRect& area) const {
        std::vector<std::tuple<int32_t, int32_t, int32_t>> runs;
        for (int32_t y = std::max(area.top, 0); y < std::min(area.bottom, HEIGHT); ++y) {
            const int32_t right = std::min(area.right, WIDTH);
            for (int32_t x = std::max(area.left, 0); x < right;) {
                if (!opaqueAt(window, x, y)) {
                    ++x;
                    continue;
                }
                const int32_t start = x;
                while (x < right && opaqueAt(window, x, y)) {
                    ++x;
                }
                runs.emplace_back(y, start, x);
            }
        }
        return runs;
    }

    OverlayWindow window;
    HitMap map;
    bool coverage = false;
};

TEST_F(HitMapOfFrame, CoversExactlyThePixelsThatAreNotTransparent) {
    map.update(window, {0, 0, WIDTH, HEIGHT});
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            ASSERT_EQ(map.covers(x, y), opaqueAt(window, x, y)) << x << ", " << y;
        }
    }
    for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {WIDTH, 0}, {0, HEIGHT}}) {
        EXPECT_FALSE(map.covers(x, y)) << x << ", " << y;
    }
}

// Only the presented rectangle is taken: what lies outside it keeps what was shown before.
TEST_F(HitMapOfFrame, TakesOnlyTheChangedRectangle) {
    map.update(window, {0, 0, WIDTH, HEIGHT});
    const OverlayWindow& before = window;
    std::vector<bool> shown;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            shown.push_back(opaqueAt(before, x, y));
        }
    }
    window.clear();
    const ScreenRect changed{60, 1, 131, 4};
    map.update(window, changed);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const bool inside = changed.contains({x, y});
            ASSERT_EQ(map.covers(x, y), !inside && shown[static_cast<size_t>(y * WIDTH + x)])
                << x << ", " << y;
        }
    }
}

TEST_F(HitMapOfFrame, WalksTheCoveredRunsOfARectangle) {
    map.update(window, {0, 0, WIDTH, HEIGHT});
    for (const ScreenRect area : {ScreenRect{0, 0, WIDTH, HEIGHT}, ScreenRect{63, 1, 129, 5},
                                  ScreenRect{-20, -3, WIDTH + 40, HEIGHT + 2},
                                  ScreenRect{70, 2, 70, 4}, ScreenRect{WIDTH - 1, 2, WIDTH, 3}}) {
        EXPECT_EQ(runsOfMap(area), runsOfFrame(area))
            << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom;
    }
}

// A new size starts with nothing covered, and points beyond it are outside.
TEST_F(HitMapOfFrame, AResizedMapCoversNothing) {
    map.update(window, {0, 0, WIDTH, HEIGHT});
    map.resize({{0, 0, WIDTH / 2, HEIGHT}});
    EXPECT_TRUE(runsOfMap({0, 0, WIDTH, HEIGHT}).empty());
    EXPECT_FALSE(map.covers(WIDTH - 1, 2));
}

// Two tiles, the second right of and lower than the first: each point is answered from the
// tile it lies in, the gap beside the higher one covers nothing, and runs come row by row
// from the top, left to right across both tiles.
TEST(HitMapOfTiles, AnswersPerPointAndWalksRowsAcrossTiles) {
    const ScreenRect first{0, 0, 100, 4};
    const ScreenRect second{100, 2, 230, 6};
    OverlayWindow left;
    OverlayWindow right;
    left.resizeTile(230, 6, first);
    right.resizeTile(230, 6, second);
    HitMap map;
    map.resize({second, first});
    for (int32_t y = 0; y < 4; ++y) {
        setAlpha(left, 90, y, 255);
        setAlpha(right, 5, y, 255);
    }
    setAlpha(left, 99, 3, 255);
    setAlpha(right, 0, 1, 255);
    map.update(left, first);
    map.update(right, second);
    EXPECT_TRUE(map.covers(90, 0));
    EXPECT_TRUE(map.covers(105, 2)) << "the second tile's first row";
    EXPECT_TRUE(map.covers(100, 3));
    EXPECT_FALSE(map.covers(105, 1)) << "beside the higher tile no tile holds";
    EXPECT_FALSE(map.covers(90, 4));
    using Run = std::tuple<int32_t, int32_t, int32_t>;
    std::vector<Run> runs;
    map.forEachRun({0, 0, 230, 6},
                   [&](int32_t y, int32_t x0, int32_t x1) { runs.emplace_back(y, x0, x1); });
    EXPECT_EQ(runs, (std::vector<Run>{{0, 90, 91},
                                      {1, 90, 91},
                                      {2, 90, 91},
                                      {2, 105, 106},
                                      {3, 90, 91},
                                      {3, 99, 100},
                                      {3, 100, 101},
                                      {3, 105, 106},
                                      {4, 105, 106},
                                      {5, 105, 106}}));
}

// The scene publishes what it shows: a klot's face after a pass, nothing while it stands
// aside, and the screen's new size after a desktop change.
TEST(SceneHitMap, FollowsWhatIsShown) {
    TestScene test(640, 480);
    Scene& scene = test.scene;
    test.addRow(2, 100, 200);
    scene.runPass(1.0f / 60.0f);
    const PixelPoint face = test.store.klots.front()->drawPos;
    EXPECT_TRUE(scene.hitMap().covers(face.x + 5, face.y + 10));
    EXPECT_FALSE(scene.hitMap().covers(500, 50));

    scene.standAside(true);
    EXPECT_FALSE(scene.hitMap().covers(face.x + 5, face.y + 10));
    scene.standAside(false);
    scene.runPass(1.0f / 60.0f);
    EXPECT_TRUE(scene.hitMap().covers(face.x + 5, face.y + 10));

    scene.changeDesktop(oneMonitorDesktop(320, 240));
    EXPECT_FALSE(scene.hitMap().covers(400, 100));
    int32_t covered = 0;
    scene.hitMap().forEachRun({0, 0, 320, 240},
                              [&](int32_t, int32_t x0, int32_t x1) { covered += x1 - x0; });
    EXPECT_GT(covered, 0) << "the row brought inside the smaller screen is shown";
}

}  // namespace
