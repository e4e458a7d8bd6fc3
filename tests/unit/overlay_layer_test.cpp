#include "app/overlay_layer.h"

#include <gtest/gtest.h>

namespace {

struct StandingCase {
    const char* name;
    size_t openDialogs;
    bool canMoveBelow;
    OverlayStanding expected;
};

// The klots stay visible beside a dialog where they can, and never lie over one.
const StandingCase STANDING_CASES[] = {
    {"none open, movable", 0, true, OverlayStanding::AboveAll},
    {"none open, fixed layer", 0, false, OverlayStanding::AboveAll},
    {"one open, movable", 1, true, OverlayStanding::BelowWindows},
    {"a box over a dialog, movable", 2, true, OverlayStanding::BelowWindows},
    {"one open, fixed layer", 1, false, OverlayStanding::Hidden},
    {"a box over a dialog, fixed layer", 2, false, OverlayStanding::Hidden},
};

TEST(OverlayStanding, FollowsTheOpenDialogsAndTheCompositor) {
    for (const StandingCase& c : STANDING_CASES) {
        EXPECT_EQ(overlayStandingFor(c.openDialogs, c.canMoveBelow), c.expected) << c.name;
    }
}

}  // namespace
