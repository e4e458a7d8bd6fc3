#include "app/display_scale.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
