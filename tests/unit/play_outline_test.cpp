#include "physics/play_outline.h"
#include "app/desktop.h"
#include "klots/play_area.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct Layout {
    const char* name;
    ScreenRect bounds;
    std::vector<ScreenRect> rooms;
    // Points no monitor shows, or below a floor.
    std::vector<PixelPoint> solid;
    size_t solids;
};

class Outline : public testing::TestWithParam<Layout> {};

// Every pixel of the bounds is in one room or in one solid, never both, never neither: tried
// on each side of every edge the layout has.
TEST_P(Outline, RoomsAndSolidsTileTheBounds) {
    const Layout& layout = GetParam();
    const PlayOutline outline = outlineOf(layout.bounds, layout.rooms);
    std::set<int32_t> xs{layout.bounds.left, layout.bounds.right - 1};
    std::set<int32_t> ys{layout.bounds.top, layout.bounds.bottom - 1};
    for (const ScreenRect& r : layout.rooms) {
        xs.insert({r.left - 1, r.left, r.right - 1, r.right});
        ys.insert({r.top - 1, r.top, r.bottom - 1, r.bottom});
    }
    for (const int32_t x : xs) {
        for (const int32_t y : ys) {
            if (!layout.bounds.contains({x, y})) {
                continue;
            }
            int covered = 0;
            for (const ScreenRect& r : outline.rooms) {
                covered += r.contains({x, y}) ? 1 : 0;
            }
            for (const ScreenRect& s : outline.solids) {
                covered += s.contains({x, y}) ? 1 : 0;
            }
            EXPECT_EQ(covered, 1) << "at " << x << ", " << y;
        }
    }
    for (const PixelPoint p : layout.solid) {
        bool inSolid = false;
        for (const ScreenRect& s : outline.solids) {
            inSolid = inSolid || s.contains(p);
        }
        EXPECT_TRUE(inSolid) << p.x << ", " << p.y;
    }
    EXPECT_EQ(outline.solids.size(), layout.solids);
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, Outline,
    testing::Values(
        Layout{"one_with_a_taskbar", {0, 0, 1920, 1080}, {{0, 0, 1920, 1040}}, {{5, 1050}}, 1},
        // 1920 x 1080 and 1280 x 1024 right of it, each with its taskbar.
        Layout{"side_by_side_of_different_heights",
               {0, 0, 3200, 1080},
               {{0, 0, 1920, 1040}, {1920, 0, 3200, 984}},
               {{1000, 1060}, {2500, 990}, {2500, 1060}, {3199, 1079}},
               2},
        Layout{"one_above_the_other",
               {0, -1080, 1920, 1080},
               {{0, 0, 1920, 1040}, {0, -1080, 1920, -40}},
               {{900, -20}, {900, 1060}},
               2},
        Layout{"left_of_the_primary_with_negative_x",
               {-1280, 0, 1920, 1080},
               {{0, 0, 1920, 1040}, {-1280, 0, 0, 1024}},
               {{-1000, 1050}, {100, 1050}},
               2},
        Layout{"a_gap_between_them",
               {0, 0, 3500, 1080},
               {{0, 0, 1920, 1080}, {2220, 200, 3500, 1000}},
               {{2000, 500}, {3000, 100}, {3000, 1040}},
               3},
        // Equal work areas: one floor along the whole bottom.
        Layout{"two_of_a_kind",
               {0, 0, 3840, 1080},
               {{0, 0, 1920, 1040}, {1920, 0, 3840, 1040}},
               {{3000, 1050}},
               1}),
    [](const auto& info) { return std::string(info.param.name); });

// The desktop as the shells measure it, in screen pixels from the primary's top-left: the
// frame begins at the top-left of them all, left of or above the primary where a monitor lies
// there, and the outline is in the frame's pixels, each room down to its floor.
TEST(PlayOutline, TheDesktopGivesEveryMonitorInTheFramesPixels) {
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    const Monitor right{{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, false};
    const Monitor left{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false};
    const Desktop desktop{{right, left, primary}};
    EXPECT_EQ(frameOriginOf(desktop), (PixelPoint{-1280, 0}));
    const PlayOutline outline = playOutlineOf(desktop);
    EXPECT_TRUE(outline.bounds == (ScreenRect{0, 0, 4480, 1080}));
    ASSERT_EQ(outline.rooms.size(), 3u);
    EXPECT_TRUE(outline.rooms[0] == (ScreenRect{1280, 0, 3200, 1038})) << "the primary first";
    EXPECT_TRUE(outline.rooms[1] == (ScreenRect{3200, 0, 4480 - WALL_INSET, 982}));
    EXPECT_TRUE(outline.rooms[2] == (ScreenRect{0, 0, 1280, 1022}));

    const Monitor above{{0, -1080, 1920, 0}, {0, -1080, 1920, -40}, false};
    EXPECT_EQ(frameOriginOf({{primary, above}}), (PixelPoint{0, -1080}));
    EXPECT_TRUE(playOutlineOf({{primary, above}}).bounds == (ScreenRect{0, 0, 1920, 2160}));
    EXPECT_TRUE(playOutlineOf({}).bounds == (ScreenRect{}));
}

// A monitor below another's bottom edge: without a panel between them the lifted floor above
// leaves no solid ledge across the passage; with one, its floor stays.
TEST(PlayOutline, TheLiftedFloorLeavesThePassageToAMonitorBelowOpen) {
    const Monitor upper{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true};
    const Monitor lower{{0, 1080, 1280, 2104}, {0, 1080, 1280, 2104}, false};
    const PlayOutline open = playOutlineOf({{upper, lower}});
    ASSERT_EQ(open.rooms.size(), 2u);
    EXPECT_TRUE(open.rooms[0] == (ScreenRect{0, 0, 1920 - WALL_INSET, 1080 - FLOOR_LIFT}));
    EXPECT_TRUE(open.rooms[1] ==
                (ScreenRect{0, 1080 - FLOOR_LIFT, 1280 - WALL_INSET, 2104 - FLOOR_LIFT}));
    const ScreenRect passage{0, 1070, 1280 - WALL_INSET, 1090};
    for (const ScreenRect& solid : open.solids) {
        EXPECT_TRUE(solid.intersect(passage).empty())
            << "a ledge at " << solid.left << "," << solid.top << " " << solid.right << ","
            << solid.bottom;
    }
    EXPECT_TRUE(open.solids.size() > 0u) << "the screen's edge right of the lower monitor";

    const Monitor panelled{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    EXPECT_TRUE(playOutlineOf({{panelled, lower}}).rooms[1] ==
                (ScreenRect{0, 1080, 1280 - WALL_INSET, 2104 - FLOOR_LIFT}));
}

// The frame's tiles: each monitor's rectangle in the frame's pixels, the primary's first; a
// mirrored monitor, or one that reaches into another, shares the tile around both.
TEST(FrameTiles, OneTilePerMonitorAndOneForMonitorsThatOverlap) {
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    const Monitor left{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false};
    const Monitor lower{{1920, 540, 3840, 1620}, {1920, 540, 3840, 1580}, false};
    const Monitor mirror{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false};
    const Monitor across{{1800, 900, 2400, 1300}, {1800, 900, 2400, 1300}, false};
    using Tiles = std::vector<ScreenRect>;
    EXPECT_EQ(frameTilesOf({{left, primary}}), (Tiles{{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}));
    EXPECT_EQ(frameTilesOf({{primary, lower}}),
              (Tiles{{0, 0, 1920, 1080}, {1920, 540, 3840, 1620}}));
    EXPECT_EQ(frameTilesOf({{primary, mirror}}), (Tiles{{0, 0, 1920, 1080}}));
    EXPECT_EQ(frameTilesOf({{primary, lower, across}}), (Tiles{{0, 0, 3840, 1620}}))
        << "the one across both joins them";
    EXPECT_EQ(frameTilesOf({}), (Tiles{{}}));
}

}  // namespace
