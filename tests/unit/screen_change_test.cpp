#include "app/commands.h"
#include "klots/play_area.h"
#include "klots/spawning.h"
#include "render/frame_renderer.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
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
        const PlayArea area = PlayArea::of(physics);
        for (const auto& k : store.klots) {
            if (k->pos.x < 0 || k->pos.x + GRID_X > area.width || k->pos.y < 0 ||
                k->pos.y + GRID_Y - 1 > area.floorY) {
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
    EXPECT_EQ(physics.screenWidth, 1280);
    EXPECT_EQ(physics.screenHeight, 720);
    EXPECT_EQ(PlayArea::of(physics).floorY, 690);
    EXPECT_EQ(overlay.frame.width, 1280);
    EXPECT_EQ(overlay.depth.size(), 1280u * 720u);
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
    OverlayWindow reference;
    reference.resize(1280, 720);
    FrameRenderer().render(reference, store, physics);
    EXPECT_EQ(std::memcmp(reference.frame.bits, overlay.frame.bits, 1280u * 720u * 4u), 0);
}

// Back to a larger screen with the taskbar gone: the floor goes down to the screen's edge.
TEST_F(ScreenChange, ALargerScreenKeepsEveryKlotWhereItWas) {
    newScreen(1280, 720, 30);
    std::vector<PixelPoint> before;
    for (const auto& k : store.klots) {
        before.push_back(k->pos);
    }
    newScreen(2560, 1440, 0);
    EXPECT_EQ(PlayArea::of(physics).floorY, 1440);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(store.klots[i]->pos, before[i]);
    }
}

// The shell measures the desktop again for more than a new size (a panel, a setting): the
// bodies are built anew where the klots are shown, and a scene at rest keeps every pixel.
TEST_F(ScreenChange, TheSameScreenMeasuredAgainMovesNoPixelOfASceneAtRest) {
    ASSERT_TRUE(settle());
    const std::vector<uint8_t> shown = frameBytes(overlay);
    newScreen(1920, 1080, 40);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(frameBytes(overlay) == shown);
}

}  // namespace
