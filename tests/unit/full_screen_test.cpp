#include "app/full_screen.h"
#include "app/commands.h"
#include "klots/palettes.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ---- the decision ---------------------------------------------------------------------------

// A 1920 x 1080 primary monitor with a second one of the same size to its right.
constexpr ScreenRect PRIMARY{0, 0, 1920, 1080};
constexpr ScreenRect SECOND{1920, 0, 3840, 1080};

struct ForegroundCase {
    const char* name;
    ForegroundFacts facts;
    bool fullScreen;
};

// A window whose client area is its rectangle less a caption of 31 pixels and frames of 8.
ForegroundFacts window(ScreenRect rect, bool caption) {
    ForegroundFacts facts;
    facts.window = rect;
    facts.client =
        caption ? ScreenRect{rect.left + 8, rect.top + 31, rect.right - 8, rect.bottom - 8} : rect;
    facts.hasCaption = caption;
    return facts;
}

ForegroundFacts framed(ScreenRect rect, ScreenRect client, bool caption) {
    ForegroundFacts facts = window(rect, caption);
    facts.client = client;
    return facts;
}

ForegroundFacts stated(ScreenRect rect) {
    ForegroundFacts facts = window(rect, false);
    facts.statedFullScreen = true;
    return facts;
}

ForegroundFacts desktop() {
    ForegroundFacts facts = window(PRIMARY, false);
    facts.isDesktop = true;
    return facts;
}

ForegroundFacts overlay() {
    ForegroundFacts facts = window(PRIMARY, false);
    facts.isOwn = true;
    return facts;
}

class FullScreenDecision : public testing::TestWithParam<ForegroundCase> {};

TEST_P(FullScreenDecision, StandsAsideOnlyForAFullScreenProgramOnThePrimaryMonitor) {
    const ForegroundCase& c = GetParam();
    EXPECT_EQ(coversAsFullScreen(c.facts, PRIMARY), c.fullScreen);
}

// A maximised window reaches past the monitor by its frame; with the taskbar hidden, it covers
// the whole monitor and only its caption tells it from a full-screen one. A window on the
// other monitor counts there only, whatever its size.
INSTANTIATE_TEST_SUITE_P(
    Foregrounds, FullScreenDecision,
    testing::Values(
        ForegroundCase{"maximised_with_caption", window({-8, -8, 1928, 1048}, true), false},
        ForegroundCase{"maximised_with_caption_taskbar_hidden", window({-8, -8, 1928, 1088}, true),
                       false},
        ForegroundCase{"borderless_covering_the_monitor", window(PRIMARY, false), true},
        ForegroundCase{"borderless_over_both_monitors", window({0, 0, 3840, 1080}, false), true},
        ForegroundCase{"borderless_covering_the_work_area", window({0, 0, 1920, 1040}, false),
                       false},
        ForegroundCase{"borderless_a_pixel_short_as_scaled_measuring_rounds",
                       window({0, 0, 1919, 1080}, false), false},
        ForegroundCase{"caption_pushed_off_the_screen_client_covering",
                       framed({-8, -31, 1928, 1088}, PRIMARY, true), true},
        ForegroundCase{"thick_frame_no_caption_client_covering",
                       framed({-8, -8, 1928, 1088}, PRIMARY, false), true},
        ForegroundCase{"full_screen_on_the_other_monitor", window(SECOND, false), false},
        ForegroundCase{"window_on_the_primary_with_caption", window({100, 100, 900, 700}, true),
                       false},
        ForegroundCase{"stated_full_screen_centred_here", stated({0, 0, 1920, 1000}), true},
        ForegroundCase{"stated_full_screen_on_the_other_monitor", stated(SECOND), false},
        ForegroundCase{"stated_full_screen_minimised", stated({-32000, -32000, -31840, -31972}),
                       false},
        ForegroundCase{"the_desktop", desktop(), false},
        ForegroundCase{"the_overlay", overlay(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the scene standing aside ---------------------------------------------------------------

class StandingAside : public testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore(1920, 1080, 40);
        addRow(4, 500, 400, BASIC_YELLOW);
        store.add(Klot::create(1200, 700, BASIC_RED));
        show();
        ASSERT_TRUE(settle());
        shownFrame = frameBytes(overlay());
        shownDepth = overlay().depth;
    }

    std::vector<uint8_t> shownFrame;
    std::vector<uint32_t> shownDepth;
};

TEST_F(StandingAside, HidesTheKlotsWithOneTransparentPresentOfTheWholeFrame) {
    const int presented = headless.framesPresented;
    scene.standAside(true);
    scene.standAside(true);
    EXPECT_TRUE(scene.standingAside());
    EXPECT_EQ(headless.framesPresented, presented + 1);
    const ScreenRect area = *headless.lastPresentedArea;
    EXPECT_EQ(area.left, 0);
    EXPECT_EQ(area.top, 0);
    EXPECT_EQ(area.right, 1920);
    EXPECT_EQ(area.bottom, 1080);
    EXPECT_TRUE(frameAllZero(overlay()));
}

// Gravity on and a klot in the air: nothing falls, nothing is taken, Esc ends nothing, and a
// command that redraws (a palette) does not show the klots again.
TEST_F(StandingAside, RunsNoPassAndTakesNoEvent) {
    Klot* falling = store.add(Klot::create(1600, 100, BASIC_RED));
    dispatchCommand(scene, CMD_GRAVITY_ON);
    scene.runPass(1.0f / 60.0f);
    const b2Vec2 before = falling->body->GetPosition();
    scene.standAside(true);
    const int presented = headless.framesPresented;

    EXPECT_FALSE(scene.needsPass());
    for (int pass = 0; pass < 120; ++pass) {
        scene.runPass(1.0f / 60.0f);
    }
    EXPECT_EQ(falling->body->GetPosition(), before);
    EXPECT_FALSE(mouseAt(PointerEvent::LeftDown, 505, 410));
    EXPECT_FALSE(mouseAt(PointerEvent::Move, 600, 300));
    EXPECT_FALSE(mouseAt(PointerEvent::LeftUp, 600, 300));
    EXPECT_FALSE(mouseAt(PointerEvent::RightDown, 520, 410));
    EXPECT_FALSE(mouseAt(PointerEvent::RightUp, 520, 410));
    EXPECT_EQ(interaction.mode(), InteractionMode::Idle);
    EXPECT_FALSE(scene.onEscape());
    EXPECT_TRUE(scene.running());
    dispatchCommand(scene, CMD_AMETHYST);
    EXPECT_EQ(headless.framesPresented, presented);
    EXPECT_TRUE(frameAllZero(overlay()));
}

TEST_F(StandingAside, ComingBackShowsTheFrameAsItWas) {
    scene.standAside(true);
    scene.standAside(false);
    EXPECT_FALSE(scene.standingAside());
    ASSERT_TRUE(scene.needsPass());
    const int presented = headless.framesPresented;
    scene.runPass(1.0f / 60.0f);
    EXPECT_EQ(headless.framesPresented, presented + 1);
    EXPECT_EQ(headless.lastPresentedArea->right - headless.lastPresentedArea->left, 1920);
    EXPECT_EQ(headless.lastPresentedArea->bottom - headless.lastPresentedArea->top, 1080);
    EXPECT_TRUE(frameBytes(overlay()) == shownFrame);
    EXPECT_TRUE(overlay().depth == shownDepth);
    EXPECT_TRUE(scene.onEscape());
}

// A drag or a carry held when the full-screen program comes ends there: the release passes by
// unseen while aside, and must leave no assembly following the pointer once it is back, nor a
// swallowed release waiting for the next right click on another program.
TEST_F(StandingAside, EndsADragOrACarryAsIfLetGo) {
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, 505, 410));
    mouseAt(PointerEvent::Move, 560, 380);
    scene.standAside(true);
    EXPECT_EQ(interaction.mode(), InteractionMode::Idle);
    EXPECT_EQ(physics.mouseJoint, nullptr);
    scene.standAside(false);
    EXPECT_FALSE(mouseAt(PointerEvent::LeftUp, 560, 380));

    ASSERT_TRUE(mouseAt(PointerEvent::RightDown, 1205, 710));
    ASSERT_EQ(interaction.mode(), InteractionMode::Carry);
    scene.standAside(true);
    EXPECT_EQ(interaction.mode(), InteractionMode::Idle);
    scene.standAside(false);
    EXPECT_FALSE(mouseAt(PointerEvent::RightUp, 1205, 710));
}

// Two monitors side by side and a full-screen program on the right one: only its tile is
// hidden (one transparent present) and takes no press, not even in a whole frame, the left
// one's klots are shown, taken and moved, the world runs on, Esc is the program's; back, the
// right tile shows again.
class StandingAsideOnOneMonitor : public testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore(1920, 1080, 40);
        scene.changeDesktop(monitorsInARow(2, 1920, 1080, 40));
        addRow(4, 500, 400, BASIC_YELLOW);
        addRow(2, 2500, 400, BASIC_RED);
        show();
        ASSERT_TRUE(settle());
    }

    static constexpr ScreenRect RIGHT{1920, 0, 3840, 1080};
};

TEST_F(StandingAsideOnOneMonitor, HidesOnlyThatMonitorsKlotsWhileTheOthersPlayOn) {
    const int presented = headless.framesPresented;
    scene.standAsideOver(RIGHT);
    EXPECT_TRUE(scene.standingAside());
    EXPECT_EQ(headless.framesPresented, presented + 1);
    EXPECT_EQ(headless.lastPresentedTile, 1u);
    EXPECT_TRUE(frameAllZero(frame.tiles[1]));
    EXPECT_FALSE(scene.hitMap().covers(2505, 410));
    EXPECT_TRUE(scene.hitMap().covers(505, 410));
    EXPECT_FALSE(scene.onEscape());

    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, 505, 410));
    mouseAt(PointerEvent::Move, 605, 310);
    for (int pass = 0; pass < 10; ++pass) {
        scene.runPass(1.0f / 60.0f);
        // The shell looks again at the same program now and then.
        scene.standAsideOver(RIGHT);
    }
    EXPECT_EQ(interaction.mode(), InteractionMode::Drag) << "a drag on the other monitor goes on";
    EXPECT_TRUE(mouseAt(PointerEvent::LeftUp, 605, 310));
    EXPECT_TRUE(scene.hitMap().covers(605, 310)) << "the dragged row is shown where it went";
    dispatchCommand(scene, CMD_AMETHYST);
    EXPECT_EQ(headless.lastPresentedTile, 0u) << "a whole frame presents no hidden tile";

    scene.standAsideOver(std::nullopt);
    EXPECT_FALSE(scene.standingAside());
    scene.runPass(1.0f / 60.0f);
    EXPECT_EQ(headless.lastPresentedTile, 1u);
    EXPECT_TRUE(scene.hitMap().covers(2505, 410)) << "the right monitor's row is shown again";
    EXPECT_TRUE(scene.onEscape());
}

// A program over every monitor stands the whole overlay aside: no pass runs.
TEST_F(StandingAsideOnOneMonitor, OverEveryMonitorTheWholeOverlayStandsAside) {
    scene.standAsideOver(ScreenRect{0, 0, 3840, 1080});
    EXPECT_TRUE(scene.standingAside());
    EXPECT_TRUE(frameAllZero(frame.tiles[0]));
    EXPECT_TRUE(frameAllZero(frame.tiles[1]));
    addRow(1, 1000, 100);
    scene.wake();
    EXPECT_FALSE(scene.needsPass());
}

}  // namespace
