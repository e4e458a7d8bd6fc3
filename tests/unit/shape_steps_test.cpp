/*
 * Checks how large a changed rectangle must be, against its tile, to be reshaped in two steps.
 */
#include "render/shape_steps.h"

#include <gtest/gtest.h>

namespace {

struct Change {
    // Ends the test's name, so it must be unique and hold only letters, digits and underscores.
    const char* name;
    ScreenRect changed;
    bool twoSteps;
};

class ShapeSteps : public testing::TestWithParam<Change> {};

TEST_P(ShapeSteps, TwoForAQuarterOfTheTileOrMore) {
    // A tile of 1920 x 1080 that lies right of another.
    const ScreenRect tile{1920, 0, 3840, 1080};
    EXPECT_EQ(reshapesInTwoSteps(GetParam().changed, tile), GetParam().twoSteps);
}

// A quarter of the tile is 518400 pixels: 960 x 540 reaches it, 959 x 540 does not. Of the
// rectangle mostly beyond, only 180 x 1080 lies inside.
INSTANTIATE_TEST_SUITE_P(
    Changes, ShapeSteps,
    testing::Values(Change{"a_dragged_row", {2500, 500, 2600, 560}, false},
                    Change{"just_under_a_quarter", {1920, 0, 2879, 540}, false},
                    Change{"a_quarter", {1920, 0, 2880, 540}, true},
                    Change{"a_falling_pile", {1930, 100, 3800, 1040}, true},
                    Change{"the_whole_tile", {1920, 0, 3840, 1080}, true},
                    Change{"mostly_beyond_the_tile", {0, 0, 2100, 1080}, false},
                    Change{"empty", {2000, 500, 2000, 900}, false}),
    [](const testing::TestParamInfo<Change>& info) { return info.param.name; });

}  // namespace
