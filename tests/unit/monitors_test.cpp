#include "app/desktop.h"
#include "app/scene_file.h"
#include "persist/save_file.h"
#include "tests/support/files.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

// 1920 x 1080 and 1280 x 1024 right of it, each with its taskbar, as the project's Wine shows
// them.
const Monitor PRIMARY{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
const Monitor RIGHT{{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}, false};
const Monitor LEFT{{-1280, 0, 0, 1024}, {-1280, 0, 0, 984}, false};

class Monitors : public testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore(1920, 1080, 40);
        scene.changeDesktop({{PRIMARY, RIGHT}});
    }
    // As a file would bring them: into the scene through its own door.
    void placeRows(const std::vector<PixelPoint>& rightmost) {
        for (const PixelPoint p : rightmost) {
            addRow(3, p.x - 2 * GRID_X, p.y);
        }
        const std::string text = formatSaveFile(sceneDataOf(store, physics, renderer));
        store.clear();
        scene.replaceWith(readSaveFile(text));
    }
    void withGravityAtRest() {
        scene.setGravity(true);
        ASSERT_TRUE(settle());
    }
    // Where the frame's tiles lie in it.
    std::vector<ScreenRect> tileRects() const {
        std::vector<ScreenRect> rects;
        for (const OverlayWindow& tile : frame.tiles) {
            rects.push_back(tile.area());
        }
        return rects;
    }
};

// Resting on the floor of a work area whose bottom is floorY: the face's bottom row (its
// outline) on one of the last two rows above it, as Box2D stops a fall anywhere in a band a
// third of a pixel deep.
testing::AssertionResult onFloor(const Klot& k, int32_t floorY) {
    const int32_t foot = k.pos.y + GRID_Y;
    if (foot < floorY - 2 || foot > floorY - 1) {
        return testing::AssertionFailure() << "klot at (" << k.pos.x << ", " << k.pos.y << ")";
    }
    return testing::AssertionSuccess();
}

class FloorOutline : public testing::TestWithParam<int32_t>, protected TestScene {};

// A klot at rest shows its whole face above the floor: its bottom outline neither over the
// taskbar's top rows nor below the screen's edge where there is none.
TEST_P(FloorOutline, AKlotRestingOnTheFloorIsDrawnWhollyAboveIt) {
    const int32_t taskbar = GetParam();
    freshCore(1920, 1080, taskbar);
    SceneData data;
    data.gravity = true;
    data.klots = {SavedKlot{900, 600, BASIC_RED}};
    scene.replaceWith(data);
    ASSERT_TRUE(settle());
    scene.runPass(0.0f);
    const Klot& k = *store.klots.front();
    EXPECT_TRUE(onFloor(k, 1080 - taskbar));
    const int32_t foot = k.pos.y + GRID_Y;
    EXPECT_TRUE(scene.hitMap().covers(k.pos.x + 5, foot)) << "the bottom outline is not shown";
    for (int32_t y = foot + 1; y < 1080; ++y) {
        EXPECT_FALSE(scene.hitMap().covers(k.pos.x + 5, y)) << "drawn at row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Taskbars, FloorOutline, testing::Values(0, 40));

// The rightmost column a klot shows at row y, or -1 for none.
int32_t lastCoveredColumn(const Scene& scene, int32_t y) {
    for (int32_t x = 1919; x >= 0; --x) {
        if (scene.hitMap().covers(x, y)) {
            return x;
        }
    }
    return -1;
}

class RightWallOutline : public testing::Test, protected TestScene {};

// At rest against the screen's right edge, a klot shows its whole face and right outline,
// whether a file brought it in from past the edge or the pointer pushed it there.
TEST_F(RightWallOutline, AKlotAgainstTheRightEdgeShowsItsRightOutline) {
    SceneData data;
    data.gravity = true;
    data.klots = {SavedKlot{1950, 600, BASIC_RED}, SavedKlot{1700, 400, BASIC_RED}};
    scene.replaceWith(data);
    ASSERT_TRUE(settle());
    Klot& pushed = *store.klots[1];
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, pushed.pos.x + 5, pushed.pos.y + 8));
    for (int32_t x = pushed.pos.x + 5; x <= 1930; x += 10) {
        mouseAt(PointerEvent::Move, x, 400);
        runPasses(1);
    }
    runPasses(60);
    scene.runPass(0.0f);
    for (const Klot* k : {store.klots[0].get(), &pushed}) {
        const int32_t outline = k->pos.x + GRID_X;
        EXPECT_LE(outline, 1919) << "klot at (" << k->pos.x << ", " << k->pos.y << ")";
        EXPECT_GE(outline, 1917) << "not against the edge: (" << k->pos.x << ", " << k->pos.y
                                 << ")";
        EXPECT_EQ(lastCoveredColumn(scene, k->pos.y + 5), outline);
    }
    mouseAt(PointerEvent::LeftUp, 1930, 400);
}

// One on each monitor and one saved in the strip below the shorter one, which no monitor shows.
TEST_F(Monitors, KlotsComeToRestOnTheFloorOfTheirMonitor) {
    EXPECT_EQ(frame.width, 3200);
    EXPECT_EQ(frame.height, 1080);
    EXPECT_EQ(tileRects(), (std::vector<ScreenRect>{PRIMARY.bounds, RIGHT.bounds}))
        << "the strip no monitor shows has no pixels";
    placeRows({{500, 300}, {2500, 300}, {2800, 1063}});
    withGravityAtRest();
    EXPECT_TRUE(onFloor(*store.klots[0], 1040));
    for (size_t i = 3; i < store.klots.size(); ++i) {
        EXPECT_GE(store.klots[i]->pos.x, 1920);
    }
    const bool sideBySide = onFloor(*store.klots[3], 984) && onFloor(*store.klots[6], 984);
    const bool stacked = onFloor(*store.klots[3], 984) != onFloor(*store.klots[6], 984);
    EXPECT_TRUE(sideBySide || stacked) << "the right monitor's rows are not on its floor";
    // Drawn wholly above each floor: nothing of a klot over a taskbar.
    for (const auto& [floor, left, right] : {std::tuple{1040, 0, 1920}, {984, 1920, 3200}}) {
        for (int32_t y = floor; y < 1080; ++y) {
            for (int32_t x = left; x < right; ++x) {
                ASSERT_FALSE(scene.hitMap().covers(x, y))
                    << "drawn over the taskbar at " << x << ", " << y;
            }
        }
    }

    for (int32_t y = 1024; y < 1080; ++y) {
        for (int32_t x = 1920; x < 3200; ++x) {
            ASSERT_FALSE(scene.hitMap().covers(x, y))
                << "taken in the strip no monitor shows, at " << x << ", " << y;
        }
    }
}

TEST_F(Monitors, AKlotDraggedOntoTheOtherMonitorFallsOntoItsFloor) {
    placeRows({{1800, 500}});
    withGravityAtRest();
    const Klot& k = *store.klots.front();
    PixelPoint at{k.pos.x + 5, k.pos.y + 8};
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, at.x, at.y));
    for (int step = 0; step < 60; ++step) {
        at = {at.x + 12, at.y - 8};
        mouseAt(PointerEvent::Move, at.x, at.y);
        runPasses(1);
    }
    mouseAt(PointerEvent::LeftUp, at.x, at.y);
    ASSERT_TRUE(settle());
    for (const auto& klot : store.klots) {
        EXPECT_GE(klot->pos.x, 1920);
        EXPECT_TRUE(onFloor(*klot, 984));
    }
}

// Pushed against the strip below the shorter monitor from beside it, a klot stays out of it.
TEST_F(Monitors, NoKlotIsDraggedIntoTheStripNoMonitorShows) {
    placeRows({{1800, 1000}});
    runPasses(1);
    Klot& k = *store.klots.front();
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, k.pos.x + 5, k.pos.y + 8));
    for (int step = 0; step < 40; ++step) {
        mouseAt(PointerEvent::Move, k.pos.x + 5 + 20 * step, 1030);
        runPasses(1);
    }
    runPasses(60);
    mouseAt(PointerEvent::LeftUp, 2600, 1030);
    for (const auto& klot : store.klots) {
        EXPECT_FALSE(klot->pos.x + GRID_X > 1920 && klot->pos.y + GRID_Y > 985)
            << "klot at (" << klot->pos.x << ", " << klot->pos.y << ")";
    }
}

// The right monitor unplugged: its rows come onto the primary whole, and plugged in again,
// nothing touched, they are back where they were.
TEST_F(Monitors, AMonitorThatGoesBringsItsKlotsOntoTheOther) {
    placeRows({{500, 300}, {2500, 300}, {3150, 600}});
    withGravityAtRest();
    const std::string onTwo = formatSaveFile(sceneDataOf(store, physics, renderer));

    scene.changeDesktop({{PRIMARY}});
    EXPECT_EQ(tileRects(), (std::vector<ScreenRect>{PRIMARY.bounds}));
    for (const auto& k : store.klots) {
        EXPECT_LE(k->pos.x + GRID_X, 1920);
        EXPECT_EQ(k->right == nullptr ? k->pos.x : k->right->pos.x - GRID_X, k->pos.x)
            << "a row came apart";
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(onFloor(*store.klots[0], 1040));
    for (const auto& k : store.klots) {
        EXPECT_LT(k->pos.y + GRID_Y, 1040) << "below the floor";
    }

    scene.changeDesktop({{PRIMARY, RIGHT}});
    EXPECT_EQ(formatSaveFile(sceneDataOf(store, physics, renderer)), onTwo);
}

// A monitor left of the primary: the frame begins at its left edge, while files keep their
// pixels from the primary's corner. A one-monitor file's klot shows where it did, one at
// negative x on the left monitor; the exit writes the file that was read; with gravity each
// stands on its own monitor's floor.
TEST_F(Monitors, AMonitorLeftOfThePrimaryIsPlayedOnAndFilesKeepTheirPixels) {
    scene.changeDesktop({{PRIMARY, LEFT}});
    EXPECT_EQ(frame.width, 3200);
    EXPECT_EQ(tileRects(), (std::vector<ScreenRect>{{1280, 0, 3200, 1080}, {0, 0, 1280, 1024}}));
    SceneData data;
    data.gravity = false;
    data.debugDraw = false;
    data.klots = {SavedKlot{415, 300, BASIC_RED}, SavedKlot{-500, 300, BASIC_RED}};
    const std::string file = formatSaveFile(data);
    scene.replaceWith(readSaveFile(file));
    for (const int32_t x : {1280 + 415, 1280 - 500}) {
        EXPECT_TRUE(scene.hitMap().covers(x + 5, 308)) << "no klot shown at frame x " << x;
    }
    const TempFolder folder{"klotterin-monitors-"};
    saveFolder() = folder.wstring();
    savePath() = (folder / "gamestate.klot").wstring();
    scene.saveAtExit();
    EXPECT_EQ(readBytes(folder / "gamestate.klot"), file);

    withGravityAtRest();
    EXPECT_TRUE(onFloor(*store.klots[0], 1040));
    EXPECT_TRUE(onFloor(*store.klots[1], 984));
    EXPECT_EQ(store.klots[1]->pos.x, 1280 - 500);
}

}  // namespace
