/*
 * Checks the way from monitors measured in physical pixels to one logical desktop, and the way
 * back for points and tiles. logicalScreenOf shrinks each monitor by the scale of its DPI and
 * places it so that neighbours still touch, giving a desktop and a list that pairs physical with
 * logical bounds. That list, with the corner where the frame begins, is what logicalFromPhysical
 * and physicalTileOf then work from. The tests take the corner from the same desktop as the list,
 * or spell it out to match, because the two have to agree.
 */
#include "app/display_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ScaleOfDpi, WholePercentWithinWhatMonitorsHave) {
    // The percent is dpi * 100 / 96 rounded to the nearest: 110 gives 114.6, so 115. 72 would give
    // 75 and 480 would give 500, and these are held to 100 and 400.
    const std::vector<std::pair<int, int32_t>> cases{{96, 100},  {120, 125}, {144, 150},
                                                     {168, 175}, {192, 200}, {110, 115},
                                                     {72, 100},  {480, 400}};
    for (const auto& [dpi, percent] : cases) {
        EXPECT_EQ(scaleOfDpi(dpi).percent, percent) << dpi;
    }
}

struct LayoutCase {
    const char* name;
    // Each entry is, by position, the bounds, the work area, whether it is the primary, and the
    // DPI.
    std::vector<PhysicalMonitor> physical;
    // Each monitor's logical bounds and work area, in the same order.
    std::vector<std::pair<ScreenRect, ScreenRect>> logical;
};

class LogicalScreen : public testing::TestWithParam<LayoutCase> {};

// Sizes round up: 1366 x 768 at 125 % is 1092.8 x 614.4, so 1093 x 615. Positions follow the
// neighbour instead: a monitor starting at 4800 lands at 3840, because the 2880 columns before it
// shrink to 1920 and begin at 1920. Across a gap the distance is scaled too: 3000 at 150 % becomes
// 2000.
TEST_P(LogicalScreen, MonitorsShrinkByTheirScaleAndStillTouch) {
    const LayoutCase& c = GetParam();
    const ScaledScreen screen = logicalScreenOf(c.physical);
    // Fatal checks, since the loop below indexes both lists by the expected count.
    ASSERT_EQ(screen.desktop.monitors.size(), c.logical.size());
    ASSERT_EQ(screen.monitors.size(), c.logical.size());
    for (size_t i = 0; i < c.logical.size(); ++i) {
        // The result keeps the order of the input even where a monitor can be placed only after
        // one listed later.
        const Monitor& m = screen.desktop.monitors[i];
        EXPECT_EQ(m.bounds, c.logical[i].first) << i;
        // A work area that fills its monitor must still fill it after rounding: 768 rows at 125 %
        // become 615 for both, where rounding the work area's edge down would leave a false panel
        // one row high.
        EXPECT_EQ(m.workArea, c.logical[i].second) << i;
        EXPECT_EQ(m.primary, c.physical[i].primary) << i;
        EXPECT_EQ(m.scale, scaleOfDpi(c.physical[i].dpi)) << i;
        // This pairing is what later maps a physical point to its monitor, so it must hold the
        // untouched physical bounds beside the same logical bounds as the desktop.
        EXPECT_EQ(screen.monitors[i], (ScaledMonitor{c.physical[i].bounds, m.bounds, m.scale}))
            << i;
    }
}

// A 40-pixel taskbar at 150 % leaves 27 logical rows; a monitor right of one at 200 % starts
// where that one's logical pixels end, not at its physical edge halved; one that touches only
// the second of a row comes after the second's logical edge.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LogicalScreen,
    testing::Values(LayoutCase{"one_at_150",
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, 144}},
                               {{{0, 0, 1280, 720}, {0, 0, 1280, 693}}}},
                    LayoutCase{"odd_size_rounds_up",
                               {{{0, 0, 1366, 768}, {0, 0, 1366, 768}, true, 120}},
                               {{{0, 0, 1093, 615}, {0, 0, 1093, 615}}}},
                    LayoutCase{"left_of_the_primary",
                               {{{0, 0, 2880, 1620}, {0, 0, 2880, 1620}, true, 144},
                                {{-2400, 0, 0, 1350}, {-2400, 0, 0, 1350}, false, 120}},
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                {{-1920, 0, 0, 1080}, {-1920, 0, 0, 1080}}}},
                    LayoutCase{"right_and_higher_at_200",
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, 96},
                                {{1920, -200, 5760, 1960}, {1920, -200, 5760, 1960}, false, 192}},
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                {{1920, -200, 3840, 880}, {1920, -200, 3840, 880}}}},
                    LayoutCase{"below_offset_at_the_upper_scale",
                               {{{0, 0, 2560, 1440}, {0, 0, 2560, 1440}, true, 144},
                                {{320, 1440, 2240, 2520}, {320, 1440, 2240, 2480}, false, 96}},
                               {{{0, 0, 1707, 960}, {0, 0, 1707, 960}},
                                {{213, 960, 2133, 2040}, {213, 960, 2133, 2000}}}},
                    LayoutCase{"above",
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, 96},
                                {{0, -2160, 3840, 0}, {0, -2160, 3840, 0}, false, 192}},
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                {{0, -1080, 1920, 0}, {0, -1080, 1920, 0}}}},
                    LayoutCase{"third_touches_only_the_second",
                               {{{4800, 0, 6720, 1080}, {4800, 0, 6720, 1080}, false, 96},
                                {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, 96},
                                {{1920, 0, 4800, 1620}, {1920, 0, 4800, 1620}, false, 144}},
                               {{{3840, 0, 5760, 1080}, {3840, 0, 5760, 1080}},
                                {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1080}}}},
                    LayoutCase{"mirrored",
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, true, 144},
                                {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, false, 96}},
                               {{{0, 0, 1280, 720}, {0, 0, 1280, 720}},
                                {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}}},
                    LayoutCase{"apart_keeps_its_offset_at_the_primarys_scale",
                               {{{0, 0, 2880, 1620}, {0, 0, 2880, 1620}, true, 144},
                                {{3000, 0, 4920, 1080}, {3000, 0, 4920, 1080}, false, 96}},
                               {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
                                {{2000, 0, 3920, 1080}, {2000, 0, 3920, 1080}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogicalScreen, NoMonitorsNoDesktop) {
    // Without a primary there is nothing to place the others against, so empty input has to come
    // back empty.
    EXPECT_TRUE(logicalScreenOf({}).desktop.monitors.empty());
}

// The primary at 150 % (2880 x 1620 physical pixels, 1920 x 1080 logical) and a second
// monitor left of it at 125 % (2400 x 1350, 1920 x 1080 logical); the frame begins at the
// second's corner.
const std::vector<ScaledMonitor> LEFT_OF_THE_PRIMARY =
    logicalScreenOf({{{0, 0, 2880, 1620}, {0, 0, 2880, 1620}, true, 144},
                     {{-2400, 0, 0, 1350}, {-2400, 0, 0, 1350}, false, 120}})
        .monitors;
// The leftmost and topmost logical edges of the two monitors above; it has to change with them.
constexpr PixelPoint FRAME_ORIGIN{-1920, 0};

struct PointCase {
    const char* name;
    // Both points are in desktop coordinates, not counted from the frame's corner, so those on the
    // left monitor have a negative x.
    PixelPoint physical;
    PixelPoint logical;
};

class PhysicalPoint : public testing::TestWithParam<PointCase> {};

// The centre is divided by the scale and rounded down, not towards zero. On the left monitor x =
// -1 lies 2399 from the corner; 2399.5 / 1.25 is 1919.6, so column 1919, which is -1. Off every
// monitor, -3000 at the primary's 150 % gives -2999.5 / 1.5 = -1999.7, so -2000; cutting off the
// fraction would give -1999.
TEST_P(PhysicalPoint, ShowsTheLogicalPixelUnderItsCentre) {
    const PointCase& c = GetParam();
    EXPECT_EQ(logicalFromPhysical(c.physical, LEFT_OF_THE_PRIMARY, FRAME_ORIGIN), c.logical);
}

// At 150 % physical pixels 0, 1, 2 show logical 0, 1, 1 (their centres at 1/3, 1, 5/3); at
// 125 % from the frame's corner 0, 1, 2, 3, 4 show 0, 1, 2, 2, 3.
INSTANTIATE_TEST_SUITE_P(
    LeftOfThePrimary, PhysicalPoint,
    testing::Values(PointCase{"primary_corner", {0, 0}, {0, 0}},
                    PointCase{"primary_thirds", {2, 1}, {1, 1}},
                    PointCase{"primary_far_corner", {2879, 1619}, {1919, 1079}},
                    PointCase{"left_far_corner", {-2400, 0}, {-1920, 0}},
                    PointCase{"left_fifths", {-2397, 3}, {-1918, 2}},
                    PointCase{"left_last_column", {-1, 1349}, {-1, 1079}},
                    PointCase{"left_middle", {-1200, 675}, {-960, 540}},
                    PointCase{"nowhere_goes_by_the_primary", {-3000, 2000}, {-2000, 1333}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicalPoint, NoMonitorsLeaveThePointAsItIs) {
    // With no scale to go by, the point passes through unchanged, its negative part too.
    EXPECT_EQ(logicalFromPhysical({-7, 1234}, {}, {}), (PixelPoint{-7, 1234}));
}

// Every physical pixel of a monitor shows a logical pixel of that monitor, from its logical
// corner on, at sizes that do not divide evenly and with the frame beginning
// left of and above the primary.
TEST(PhysicalPoint, EveryPixelOfAMonitorShowsThatMonitor) {
    // At 125 % the 1366 x 767 primary becomes 1093 x 614, at 175 % the 1001 x 1000 one 572 x 572,
    // and at 150 % the 1921 columns of the third become 1281.
    const ScaledScreen screen = logicalScreenOf({
        {{0, 0, 1366, 767}, {0, 0, 1366, 767}, true, 120},
        {{-1001, -3, 0, 997}, {-1001, -3, 0, 997}, false, 168},
        {{1366, 5, 3287, 1085}, {1366, 5, 3287, 1085}, false, 144},
    });
    // The left monitor is 572 logical pixels wide and touches the primary, so the frame begins at
    // x = -572 and the third monitor starts 1665 columns into it. At 150 % that is 2497.5 physical
    // pixels, a half that rounding must not turn into a pixel of the neighbour.
    const PixelPoint origin = frameOriginOf(screen.desktop);
    for (const ScaledMonitor& m : screen.monitors) {
        for (int32_t x = m.physical.left; x < m.physical.right; ++x) {
            const PixelPoint p = logicalFromPhysical({x, m.physical.top}, screen.monitors, origin);
            // The first and last columns are the ones at risk: a rounding slip there would send
            // the point to the monitor beside or off the desktop.
            ASSERT_TRUE(m.logical.contains(p)) << x;
        }
        EXPECT_EQ(logicalFromPhysical({m.physical.left, m.physical.top}, screen.monitors, origin),
                  (PixelPoint{m.logical.left, m.logical.top}));
        // A size that does not divide evenly loses less than one logical pixel at the far edge.
        const PixelPoint last = logicalFromPhysical({m.physical.right - 1, m.physical.bottom - 1},
                                                    screen.monitors, origin);
        // Right and bottom edges are exclusive, so the last logical column is right - 1, and this
        // bound lets that one column go unshown but no more.
        EXPECT_GE(last.x, m.logical.right - 2);
        EXPECT_GE(last.y, m.logical.bottom - 2);
    }
}

TEST(PhysicalTile, EachTileStandsOnItsMonitorsPhysicalPixels) {
    // The last two monitors mirror each other, and the one to the right of the primary sits at
    // logical 1920 while its physical pixels begin at 2880.
    const ScaledScreen screen =
        logicalScreenOf({{{0, 0, 2880, 1620}, {0, 0, 2880, 1620}, true, 144},
                         {{-2400, 0, 0, 1350}, {-2400, 0, 0, 1350}, false, 120},
                         {{2880, 0, 4800, 1080}, {2880, 0, 4800, 1080}, false, 96},
                         {{2880, 0, 4800, 1080}, {2880, 0, 4800, 1080}, false, 96}});
    const PixelPoint origin = frameOriginOf(screen.desktop);
    const std::vector<ScreenRect> tiles = frameTilesOf(screen.desktop);
    // Four monitors make three tiles, as the mirrored pair shares one; the check is fatal because
    // tiles[2] is read below.
    ASSERT_EQ(tiles.size(), 3u);
    EXPECT_EQ(physicalTileOf(tiles[0], screen.monitors, origin), (ScreenRect{0, 0, 2880, 1620}));
    EXPECT_EQ(physicalTileOf(tiles[1], screen.monitors, origin), (ScreenRect{-2400, 0, 0, 1350}));
    // Scaling the tile's own edge would not do: 1920 at 100 % is still 1920, so the physical place
    // has to come from the monitor the tile belongs to.
    EXPECT_EQ(physicalTileOf(tiles[2], screen.monitors, origin), (ScreenRect{2880, 0, 4800, 1080}));
    // A rectangle that belongs to no monitor gives an empty one, not a guess by the primary's
    // scale as for a point.
    EXPECT_EQ(physicalTileOf({-5000, 0, -4000, 10}, screen.monitors, origin), ScreenRect{});
}

}  // namespace
