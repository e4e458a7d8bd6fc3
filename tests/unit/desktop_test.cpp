#include "app/desktop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr ScreenRect SCREEN{0, 0, 1920, 1080};

struct FloorCase {
    const char* name;
    ScreenRect workArea;
    // A taskbar the system left inside the work area; none for 0, 0, 0, 0.
    ScreenRect panel;
    int32_t floorHeight;
};

class DesktopFloor : public testing::TestWithParam<FloorCase> {};

// Only a panel along the bottom edge lifts the floor; one on a side or at the top must not
// move the floor to the top of the screen, nor may a work area that covers nothing or
// reaches past the screen, nor a bottom panel of the monitor beside this one.
TEST_P(DesktopFloor, FloorStandsOnABottomPanelOnly) {
    const FloorCase& c = GetParam();
    Monitor monitor{SCREEN, c.workArea, true};
    leaveOutBottomPanel(monitor, c.panel);
    EXPECT_EQ(floorHeightOf(monitor), c.floorHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Docking, DesktopFloor,
    testing::Values(
        FloorCase{"bottom", {0, 0, 1920, 1040}, {}, 40},
        FloorCase{"left", {62, 0, 1920, 1080}, {}, 0},
        FloorCase{"right", {0, 0, 1858, 1080}, {}, 0}, FloorCase{"top", {0, 40, 1920, 1080}, {}, 0},
        FloorCase{"none", SCREEN, {}, 0}, FloorCase{"empty", {0, 0, 1920, 0}, {}, 0},
        FloorCase{"past_the_bottom", {0, 0, 1920, 1200}, {}, 0},
        FloorCase{"panel_bottom", SCREEN, {0, 1060, 1920, 1080}, 20},
        FloorCase{"panel_left", SCREEN, {0, 0, 62, 1080}, 0},
        FloorCase{"panel_right", SCREEN, {1858, 0, 1920, 1080}, 0},
        FloorCase{"panel_top", SCREEN, {0, 0, 1920, 40}, 0},
        FloorCase{"panel_beside", SCREEN, {1920, 1040, 3840, 1080}, 0},
        FloorCase{"panel_inside_the_work_area", {0, 0, 1920, 1040}, {0, 1060, 1920, 1080}, 40}),
    [](const auto& info) { return std::string(info.param.name); });

// Every monitor with pixels is played on, the primary first wherever it is listed (else the
// first listed); without any, the screen is empty rather than undefined.
TEST(Desktop, EveryMonitorIsPlayedOnThePrimaryFirst) {
    const Monitor left{{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}, false};
    const Monitor none{{1920, 0, 1920, 0}, {1920, 0, 1920, 0}, false};
    const Monitor primary{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    const std::vector<Monitor> played = playMonitors({{left, none, primary}});
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].bounds.right, 1920);
    EXPECT_EQ(played[1].bounds.left, -1280);
    EXPECT_EQ(playMonitors({{left}}).front().bounds.left, -1280);
    EXPECT_EQ(playMonitors({}).front().bounds.right, 0);
}

}  // namespace
