#include "render/frame_renderer.h"
#include "app/commands.h"
#include "klots/palettes.h"
#include "klots/spawning.h"
#include "render/frame_tiles.h"
#include "render/overlay_window.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>

namespace {

class FrameRendererTest : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override {
        freshCore(1920, 1080, 40);
        spawn(store);
        show();
    }

    // The frame and depth buffer a renderer that has drawn nothing before makes of the scene
    // in one buffer over the whole frame: each tile holds that buffer's pixels and depth
    // values of its rectangle, byte for byte.
    testing::AssertionResult sameAsWholeRedraw() {
        FrameTiles reference;
        reference.resize(frame.width, frame.height, {{0, 0, frame.width, frame.height}});
        FrameRenderer fresh;
        fresh.setDebugOverlay(renderer.debugOverlayOn());
        fresh.render(reference, store, physics);
        const OverlayWindow& whole = reference.tiles.front();
        const auto pixels = [](const OverlayWindow& w, int32_t x, int32_t y) {
            return w.frame.bits + static_cast<ptrdiff_t>(y) * w.frame.stride + 4 * x;
        };
        const auto depths = [](const OverlayWindow& w, int32_t x, int32_t y) {
            return w.depth.data() + static_cast<ptrdiff_t>(y) * w.frame.width + x;
        };
        for (size_t i = 0; i < frame.tiles.size(); ++i) {
            const OverlayWindow& tile = frame.tiles[i];
            const auto width = static_cast<size_t>(tile.frame.width);
            for (int32_t y = 0; y < tile.frame.height; ++y) {
                const int32_t wholeY = tile.origin.y + y;
                if (std::memcmp(pixels(whole, tile.origin.x, wholeY), pixels(tile, 0, y),
                                width * 4) != 0) {
                    return testing::AssertionFailure()
                           << "tile " << i << " differs from a whole redraw in row " << y;
                }
                const uint32_t* wholeRow = depths(whole, tile.origin.x, wholeY);
                if (!std::equal(wholeRow, wholeRow + width, depths(tile, 0, y))) {
                    return testing::AssertionFailure()
                           << "the depth of tile " << i << " differs in row " << y;
                }
            }
        }
        return testing::AssertionSuccess();
    }
};

TEST_F(FrameRendererTest, ARestingScenePresentsNothing) {
    ASSERT_TRUE(settle());
    const int presented = headless.framesPresented;
    for (int pass = 0; pass < 600; ++pass) {
        scene.runPass(1.0f / 60.0f);
    }
    EXPECT_EQ(headless.framesPresented, presented);
    EXPECT_TRUE(sameAsWholeRedraw());
}

// A lone klot far from the others, dragged by a few pixels a pass: each present covers the
// klot's old and new place, nothing more.
TEST_F(FrameRendererTest, ADraggedKlotPresentsOnlyItsSurroundings) {
    store.add(Klot::create(1600, 300, BASIC_RED));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, 1605, 308));
    for (int pass = 1; pass <= 30; ++pass) {
        mouseAt(PointerEvent::Move, 1605 + 3 * pass, 308 + pass);
        const int presented = headless.framesPresented;
        scene.runPass(1.0f / 60.0f);
        if (headless.framesPresented == presented) {
            continue;
        }
        const ScreenRect area = *headless.lastPresentedArea;
        EXPECT_LE(area.width(), 60) << "pass " << pass;
        EXPECT_LE(area.height(), 60) << "pass " << pass;
        EXPECT_GE(area.left, 1590);
        EXPECT_GE(area.top, 285);
    }
    mouseAt(PointerEvent::LeftUp, 1700, 340);
    scene.runPass(1.0f / 60.0f);
    EXPECT_GT(headless.framesPresented, 10);
    EXPECT_TRUE(sameAsWholeRedraw());
}

class FrameRendererOverMonitors : public FrameRendererTest,
                                  public testing::WithParamInterface<int32_t> {};

// Random drags, splits, joins, falls, palettes and overlay switches: after every pass the
// frame drawn piece by piece is the frame drawn whole. A screen just larger than the spawn
// area has every case a full one has, at a fraction of the comparisons' cost; on two monitors,
// the second lower than the first, klots cross from one tile to the other.
TEST_P(FrameRendererOverMonitors, DrawingWhatChangedEqualsAWholeRedraw) {
    freshCore(1024, 810, 40);
    const int32_t monitors = GetParam();
    scene.changeDesktop(monitorsInARow(monitors, 1024 / monitors, 810, 40, 200 * (monitors - 1)));
    spawn(store);
    show();
    std::mt19937 rng(20261218);
    const auto below = [&rng](uint32_t n) { return static_cast<int32_t>(rng() % n); };
    const uint32_t commands[] = {CMD_GRAVITY_ON,     CMD_GRAVITY_OFF, CMD_DEBUG_DRAW_ON,
                                 CMD_DEBUG_DRAW_OFF, CMD_AMETHYST,    CMD_BASIC_COLORS};
    PixelPoint cursor{500, 500};
    for (int step = 0; step < 400; ++step) {
        if (below(40) == 0) {
            dispatchCommand(scene, commands[below(std::size(commands))]);
        }
        for (int event = below(6); event > 0; --event) {
            randomPointerEvent(rng, cursor);
        }
        scene.runPass(1.0f / 60.0f);
        ASSERT_TRUE(sameAsWholeRedraw()) << "after step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FrameRendererOverMonitors, testing::Values(1, 2),
                         [](const auto& info) {
                             return info.param == 1 ? std::string("OneMonitor")
                                                    : std::string("TwoMonitorsStaggered");
                         });

// Box2D puts a body that creeps slower than its tolerance to sleep within a step, and no pass
// follows that would show where that step left it. Creeping from every twentieth of a pixel in
// passes as long as a loaded machine's, some fall asleep just past a pixel's edge; a pass a
// command asks for later must find nothing to show.
TEST_F(FrameRendererTest, AWorldThatFellAsleepShowsWhereItsLastStepLeftIt) {
    constexpr float LOADED_PASS = 0.17f;
    constexpr float CREEP = 0.65f * METRES_PER_PIXEL;  // per second, under Box2D's tolerance
    for (int twentieth = 0; twentieth < 20; ++twentieth) {
        freshCore(1024, 810, 40);
        Klot* k = store.add(Klot::create(500, 300, BASIC_RED));
        store.update();
        show();
        const float offset = 0.05f * static_cast<float>(twentieth) * METRES_PER_PIXEL;
        k->body->SetTransform(k->body->GetPosition() + b2Vec2{offset, 0.0f}, 0.0f);
        k->body->SetLinearVelocity({CREEP, 0.0f});
        for (int pass = 0; pass < 100 && scene.needsPass(); ++pass) {
            scene.runPass(LOADED_PASS);
        }
        ASSERT_FALSE(scene.needsPass()) << "twentieth " << twentieth;
        const std::vector<uint8_t> rested = frameBytes(overlay());
        scene.wake();
        scene.runPass(LOADED_PASS);
        EXPECT_TRUE(frameBytes(overlay()) == rested)
            << "twentieth " << twentieth << ": the klot showed at x " << k->drawPos.x;
    }
}

}  // namespace
