#include "app/struts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two monitors side by side, the right one shorter, on a screen of 3200 x 1080.
constexpr ScreenRect LEFT{0, 0, 1920, 1080};
constexpr ScreenRect RIGHT{1920, 0, 3200, 1024};
constexpr int32_t SCREEN_WIDTH = 3200;
constexpr int32_t SCREEN_HEIGHT = 1080;

struct StrutCase {
    const char* name;
    // Each dock's property items.
    std::vector<std::vector<unsigned long>> docks;
    ScreenRect left;
    ScreenRect right;
};

class StrutWorkAreas : public testing::TestWithParam<StrutCase> {};

// A strut keeps its part of the screen only on the monitors it meets: a dock under the left
// monitor must not lift the floor of the right one, whose bottom edge it never reaches.
TEST_P(StrutWorkAreas, EachMonitorLosesWhatTheStrutsItMeetsKeep) {
    const StrutCase& c = GetParam();
    std::vector<Strut> struts;
    for (const std::vector<unsigned long>& items : c.docks) {
        const std::vector<Strut> more = strutsOf(items, SCREEN_WIDTH, SCREEN_HEIGHT);
        struts.insert(struts.end(), more.begin(), more.end());
    }
    const std::vector<ScreenRect> areas = workAreasLeftBy(struts, {LEFT, RIGHT});
    ASSERT_EQ(areas.size(), 2u);
    const auto text = [](const ScreenRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    EXPECT_EQ(text(areas[0]), text(c.left));
    EXPECT_EQ(text(areas[1]), text(c.right));
}

INSTANTIATE_TEST_SUITE_P(
    Docks, StrutWorkAreas,
    testing::Values(
        StrutCase{"none", {}, LEFT, RIGHT},
        StrutCase{"bottom_dock_under_the_left_monitor",
                  {{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919}},
                  {0, 0, 1920, 1040},
                  RIGHT},
        // _NET_WM_STRUT spans the whole edge: both monitors lose the top rows.
        StrutCase{"top_strut", {{0, 0, 30, 0}}, {0, 30, 1920, 1080}, {1920, 30, 3200, 1024}},
        // Only 200 pixels of the bottom edge under the right half of the left monitor.
        StrutCase{"partial_bottom_strut",
                  {{0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 1500, 1699}},
                  {0, 0, 1920, 1020},
                  RIGHT},
        // Reaching 100 rows up from the screen's bottom, it meets the shorter monitor's last
        // 44.
        StrutCase{"bottom_strut_under_both",
                  {{0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 3199}},
                  {0, 0, 1920, 980},
                  {1920, 0, 3200, 980}},
        StrutCase{
            "left_and_right_panels",
            {{64, 0, 0, 0, 0, 1079, 0, 0, 0, 0, 0, 0}, {0, 48, 0, 0, 0, 0, 0, 1023, 0, 0, 0, 0}},
            {64, 0, 1920, 1080},
            {1920, 0, 3152, 1024}},
        StrutCase{"wrong_length", {{0, 0, 0, 40, 0, 0}}, LEFT, RIGHT},
        StrutCase{"whole_monitor", {{0, 0, 0, 1080, 0, 0, 0, 0, 0, 0, 0, 1919}}, LEFT, RIGHT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
