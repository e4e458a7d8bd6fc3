#include "app/outputs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct OutputsCase {
    const char* name;
    std::vector<OutputFacts> outputs;
    // The monitors expected, primary first.
    std::vector<Monitor> monitors;
};

TEST(DesktopOfOutputs, PrimaryAtTheOriginAndWorkAreasFromWhatThePanelsLeave) {
    const ScreenRect full{0, 0, 1920, 1080};
    const OutputsCase cases[] = {
        {"one output, nothing told", {{full, {}}}, {{full, full, true}}},
        {"a bottom bar",
         {{full, ScreenRect{0, 0, 1920, 1050}}},
         {{full, {0, 0, 1920, 1050}, true}}},
        {"a top bar", {{full, ScreenRect{0, 30, 1920, 1080}}}, {{full, {0, 30, 1920, 1080}, true}}},
        {"usable reaching past the output is cut to it",
         {{full, ScreenRect{-10, 0, 2000, 1050}}},
         {{full, {0, 0, 1920, 1050}, true}}},
        {"usable on another output leaves this one whole",
         {{full, ScreenRect{1920, 0, 3840, 1050}}},
         {{full, full, true}}},
        {"an empty usable area leaves the output whole",
         {{full, ScreenRect{0, 0, 0, 0}}},
         {{full, full, true}}},
        {"the output at the origin is primary, listed first",
         {{{-1280, 0, 0, 1024}, ScreenRect{-1280, 0, 0, 1000}}, {full, {}}},
         {{full, full, true}, {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1000}, false}}},
        {"no output at the origin: the top-left one, and all shifted to it",
         {{{3000, 500, 4000, 1500}, {}}, {{1000, 100, 3000, 1200}, {}}},
         {{{0, 0, 2000, 1100}, {0, 0, 2000, 1100}, true},
          {{2000, 400, 3000, 1400}, {2000, 400, 3000, 1400}, false}}},
    };
    for (const OutputsCase& c : cases) {
        const Desktop desktop = desktopOfOutputs(c.outputs);
        ASSERT_EQ(desktop.monitors.size(), c.monitors.size()) << c.name;
        for (size_t i = 0; i < c.monitors.size(); ++i) {
            EXPECT_EQ(desktop.monitors[i].bounds, c.monitors[i].bounds) << c.name << " " << i;
            EXPECT_EQ(desktop.monitors[i].workArea, c.monitors[i].workArea) << c.name << " " << i;
            EXPECT_EQ(desktop.monitors[i].primary, c.monitors[i].primary) << c.name << " " << i;
        }
    }
    EXPECT_TRUE(desktopOfOutputs({}).monitors.empty());
}

TEST(DesktopOfOutputs, TheFloorStandsOnTheBottomBarOnly) {
    const ScreenRect full{0, 0, 1920, 1080};
    EXPECT_EQ(floorHeightOf(desktopOfOutputs({{full, ScreenRect{0, 0, 1920, 1050}}}).monitors[0]),
              30);
    EXPECT_EQ(floorHeightOf(desktopOfOutputs({{full, ScreenRect{0, 30, 1920, 1080}}}).monitors[0]),
              0);
}

}  // namespace
