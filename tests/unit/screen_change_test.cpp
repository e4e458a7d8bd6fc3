#include "app/commands.h"
#include "app/scene_file.h"
#include "klots/play_area.h"
#include "klots/spawning.h"
#include "persist/save_file.h"
#include "render/frame_renderer.h"
#include "tests/support/files.h"
#include "tests/support/scene.h"
#include "tests/support/temp_folder.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class ScreenChange : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore(1920, 1080, 40);
        spawn(store);
        show();
        dispatchCommand(scene, CMD_GRAVITY_ON);
        for (int pass = 0; pass < 240; ++pass) {
            scene.runPass(1.0f / 30.0f);
        }
    }

    // The shell's part: the desktop measured again.
    void newScreen(int32_t width, int32_t height, int32_t taskbar) {
        scene.changeDesktop(oneMonitorDesktop(width, height, taskbar));
    }

    // Every face on the screen, its bottom row at most on the floor's top face.
    bool everyKlotInside() const {
        const ScreenRect room = physics.outline.rooms.front();
        for (const auto& k : store.klots) {
            if (k->pos.x < 0 || k->pos.x + GRID_X > room.right || k->pos.y < 0 ||
                k->pos.y + GRID_Y - 1 > room.bottom) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(ScreenChange, TheWorldTheBuffersAndTheKlotsFollowTheNewScreen) {
    const size_t klots = store.klots.size();
    // A drag in progress when the screen changes.
    const Klot& held = *store.klots.front();
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, held.pos.x + 5, held.pos.y + 8));

    newScreen(1280, 720, 30);
    EXPECT_EQ(physics.outline.bounds.right, 1280);
    EXPECT_EQ(physics.outline.bounds.bottom, 720);
    EXPECT_EQ(physics.outline.rooms.front().bottom, 690 - FLOOR_LIFT);
    EXPECT_EQ(overlay().frame.width, 1280);
    EXPECT_EQ(overlay().depth.size(), 1280u * 720u);
    EXPECT_EQ(interaction.mode(), InteractionMode::Idle);
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_TRUE(physics.isGravityOn());
    EXPECT_EQ(store.klots.size(), klots);
    EXPECT_TRUE(everyKlotInside());
    EXPECT_TRUE(linksSymmetric());

    for (int pass = 0; pass < 600; ++pass) {
        scene.runPass(1.0f / 30.0f);
    }
    EXPECT_TRUE(everyKlotInside()) << "klots stand on the new floor";
    for (const auto& k : store.klots) {
        EXPECT_EQ(k->dragState, DragState::Normal);
    }

    // The frame drawn since is the frame drawn whole.
    FrameTiles reference;
    reference.resize(1280, 720, {{0, 0, 1280, 720}});
    FrameRenderer().render(reference, store, physics);
    EXPECT_EQ(
        std::memcmp(reference.tiles.front().frame.bits, overlay().frame.bits, 1280u * 720u * 4u),
        0);
}

// Back to a larger screen with the taskbar gone, the scene touched on the smaller one: the
// floor goes down to the screen's edge.
TEST_F(ScreenChange, ALargerScreenKeepsEveryKlotWhereItWas) {
    newScreen(1280, 720, 30);
    dispatchCommand(scene, CMD_GRAVITY_OFF);
    std::vector<PixelPoint> before;
    for (const auto& k : store.klots) {
        before.push_back(k->pos);
    }
    newScreen(2560, 1440, 0);
    EXPECT_EQ(physics.outline.rooms.front().bottom, 1440 - FLOOR_LIFT);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(store.klots[i]->pos, before[i]);
    }
}

// Pairs of klots whose faces overlap: one brought inside onto another.
int overlappingFaces(const KlotStore& store) {
    int overlapping = 0;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        for (size_t j = i + 1; j < store.klots.size(); ++j) {
            const PixelPoint a = store.klots[i]->pos;
            const PixelPoint b = store.klots[j]->pos;
            overlapping += std::abs(a.x - b.x) < GRID_X && std::abs(a.y - b.y) < GRID_Y ? 1 : 0;
        }
    }
    return overlapping;
}

struct Squeeze {
    int32_t width;
    int32_t height;
    int32_t taskbar;
};

class ArrangementKept : public ScreenChange, public testing::WithParamInterface<Squeeze> {
protected:
    void SetUp() override {
        ScreenChange::SetUp();
        ASSERT_TRUE(settle());
        saveFolder() = folder.wstring();
        savePath() = (folder / "gamestate.klot").wstring();
        arranged = formatSaveFile(sceneDataOf(store, physics, renderer));
    }
    std::string savedAtExit() {
        scene.saveAtExit();
        return readBytes(folder / "gamestate.klot");
    }
    void squeeze() { newScreen(GetParam().width, GetParam().height, GetParam().taskbar); }

    TempFolder folder{"klotterin-arrangement-"};
    std::string arranged;
};

// The spawned scene at rest with gravity on 1920 x 1080, squeezed, let come to rest, saved,
// and given back its screen.
TEST_P(ArrangementKept, AChangeAndAChangeBackGiveTheSameFile) {
    squeeze();
    EXPECT_TRUE(everyKlotInside());
    EXPECT_EQ(overlappingFaces(store), 0) << "brought inside onto other klots";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(everyKlotInside()) << "standing above the floor";
    EXPECT_EQ(savedAtExit(), arranged) << "the exit saved the squeezed scene";

    newScreen(1920, 1080, 40);
    EXPECT_EQ(formatSaveFile(sceneDataOf(store, physics, renderer)), arranged)
        << "not laid out as arranged";
    ASSERT_TRUE(settle());
    EXPECT_EQ(savedAtExit(), arranged);
}

// Brought inside with no overlap, the squeezed scene stops moving within seconds.
TEST_P(ArrangementKept, TheSqueezedSceneComesToRestSoon) {
    squeeze();
    int passes = 0;
    while (scene.needsPass() && passes < 600) {
        scene.runPass(1.0f / 60.0f);
        ++passes;
    }
    EXPECT_LT(passes, 600) << "still moving after ten seconds";
}

// A drag on the smaller screen makes what it shows the arrangement.
TEST_P(ArrangementKept, ATouchOnTheSmallerScreenKeepsWhatItShows) {
    squeeze();
    ASSERT_TRUE(settle());
    const Klot& moved = *store.klots.front();
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, moved.pos.x + 5, moved.pos.y + 8));
    mouseAt(PointerEvent::LeftUp, moved.pos.x + 5, moved.pos.y + 8);
    ASSERT_TRUE(settle());
    EXPECT_NE(savedAtExit(), arranged) << "the exit saved the arrangement the touch replaced";
    const std::string shown = formatSaveFile(sceneDataOf(store, physics, renderer));

    newScreen(1920, 1080, 40);
    EXPECT_EQ(formatSaveFile(sceneDataOf(store, physics, renderer)), shown)
        << "the old arrangement came back";
}

INSTANTIATE_TEST_SUITE_P(Screens, ArrangementKept,
                         testing::Values(Squeeze{1280, 720, 30}, Squeeze{800, 600, 0},
                                         Squeeze{1920, 600, 40}, Squeeze{640, 1080, 40}));

// The shell measures the desktop again for more than a new size (a panel, a setting): the
// bodies are built anew where the klots are shown, and a scene at rest keeps every pixel.
TEST_F(ScreenChange, TheSameScreenMeasuredAgainMovesNoPixelOfASceneAtRest) {
    ASSERT_TRUE(settle());
    const std::vector<uint8_t> shown = frameBytes(overlay());
    newScreen(1920, 1080, 40);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(frameBytes(overlay()) == shown);
}

}  // namespace
