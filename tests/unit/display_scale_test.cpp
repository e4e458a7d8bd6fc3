#include "app/display_scale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct ScaleCase {
    const char* name;
    int dpi;
    PixelPoint physical;
    PixelPoint logical;
};

class DisplayScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(DisplayScale, PhysicalPointsShrinkToTheUnscaledScreen) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(logicalFromPhysical(c.physical, c.dpi), c.logical);
}

// The screen's far corner, near-half fractions on either side of zero (a display left of or
// above the primary one) and, at 200 %, exact halves.
INSTANTIATE_TEST_SUITE_P(
    Scaling, DisplayScale,
    testing::Values(ScaleCase{"unscaled_corner", 96, {1919, 1079}, {1919, 1079}},
                    ScaleCase{"unscaled_negative", 96, {-7, -1}, {-7, -1}},
                    ScaleCase{"at125_screen_size", 120, {1920, 1080}, {1536, 864}},
                    ScaleCase{"at125_fractions", 120, {1, 3}, {1, 2}},
                    ScaleCase{"at125_negative", 120, {-1, -3}, {-1, -2}},
                    ScaleCase{"at150_corner", 144, {1919, 1079}, {1279, 719}},
                    ScaleCase{"at150_fractions", 144, {1, 2}, {1, 1}},
                    ScaleCase{"at150_negative", 144, {-1, -2}, {-1, -1}},
                    ScaleCase{"at200_corner_halves", 192, {1919, 1079}, {960, 540}},
                    ScaleCase{"at200_halves_up", 192, {1, 3}, {1, 2}},
                    ScaleCase{"at200_halves_down", 192, {-1, -3}, {-1, -2}}),
    [](const auto& info) { return std::string(info.param.name); });

// The primary at 150 % (2880 x 1620 physical pixels, 1920 x 1080 unscaled) and a second
// monitor left of it at 125 % (2400 x 1350, 1920 x 1080 unscaled): each point is converted by
// the scale of the monitor it is on, from that monitor's corner.
const std::vector<ScaledMonitor> LEFT_OF_THE_PRIMARY{{{0, 0, 2880, 1620}, {0, 0}, 144},
                                                     {{-2400, 0, 0, 1350}, {-1920, 0}, 120}};

struct MonitorCase {
    const char* name;
    PixelPoint physical;
    PixelPoint logical;
};

class MonitorScale : public testing::TestWithParam<MonitorCase> {};

TEST_P(MonitorScale, EachMonitorsPointsShrinkByItsOwnScale) {
    const MonitorCase& c = GetParam();
    EXPECT_EQ(logicalFromPhysical(c.physical, LEFT_OF_THE_PRIMARY), c.logical);
}

INSTANTIATE_TEST_SUITE_P(
    LeftOfThePrimary, MonitorScale,
    testing::Values(MonitorCase{"primary_corner", {0, 0}, {0, 0}},
                    MonitorCase{"primary_far_corner", {2879, 1619}, {1919, 1079}},
                    MonitorCase{"left_far_corner", {-2400, 0}, {-1920, 0}},
                    MonitorCase{"left_last_column", {-1, 1349}, {-1, 1079}},
                    MonitorCase{"left_middle", {-1200, 675}, {-960, 540}},
                    MonitorCase{"nowhere_goes_by_the_primary", {-3000, 2000}, {-2000, 1333}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MonitorScale, NoMonitorsLeaveThePointAsItIs) {
    EXPECT_EQ(logicalFromPhysical({-7, 1234}, std::vector<ScaledMonitor>{}),
              (PixelPoint{-7, 1234}));
}

}  // namespace
