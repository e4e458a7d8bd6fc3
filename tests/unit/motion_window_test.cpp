/*
 * Moves or wakes bodies by hand in a Box2D world without gravity and checks the verdict of
 * MotionWindow after whole half-second windows. The tests never step the world themselves, so a
 * position changes only through SetTransform, and each observe call stands for one step of 1/60 s.
 */
#include "physics/motion_window.h"
#include "physics/pixel_point.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A body's offset from where it started, in pixels, at each observed step of 1/60 s.
struct Path {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<float> offsets;
    bool movedAfterTwoWindows;
};

class MotionWindowPaths : public testing::TestWithParam<Path> {};

// Two half-second windows of 30 steps each: the verdict of the second reads the path's last 30.
TEST_P(MotionWindowPaths, TellsWhatWentSomewhereFromWhatShookInPlace) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world.CreateBody(&def);
    MotionWindow motion;
    motion.reset();
    EXPECT_TRUE(motion.moved()) << "nothing is watched yet";
    const std::vector<float>& offsets = GetParam().offsets;
    for (size_t step = 0; step < 60; ++step) {
        // Integer division spreads the offsets evenly over the 60 steps: four last 15 steps each,
        // so the creeping path reads 3.0 in steps 30 to 44 and 4.5 in steps 45 to 59. The list
        // must not be empty.
        const float x = offsets[step * offsets.size() / 60] * METRES_PER_PIXEL;
        body->SetTransform({1.0f + x, 1.0f}, 0.0f);
        body->SetAwake(true);
        motion.observe(world, 1.0f / 60.0f);
        if (step == 29) {
            EXPECT_TRUE(motion.moved()) << "the body was not watched for a whole window";
        }
    }
    EXPECT_EQ(motion.moved(), GetParam().movedAfterTwoWindows);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, MotionWindowPaths,
    testing::Values(Path{"still", {0.0f}, false},
                    Path{"shaking_back_and_forth", {0.0f, 1.9f, -1.9f, 0.4f, 0.0f}, false},
                    Path{"creeping_three_pixels_a_window", {0.0f, 1.5f, 3.0f, 4.5f}, true},
                    Path{"sliding_away", {0.0f, 10.0f, 20.0f, 30.0f}, true}),
    [](const testing::TestParamInfo<Path>& info) { return info.param.name; });

TEST(MotionWindow, ABodyThatWokeDuringTheWindowCountsAsMoving) {
    b2World world(b2Vec2(0.0f, 0.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* resting = world.CreateBody(&def);
    b2Body* waking = world.CreateBody(&def);
    waking->SetAwake(false);
    MotionWindow motion;
    motion.reset();
    for (int step = 0; step < 60; ++step) {
        resting->SetAwake(true);
        motion.observe(world, 1.0f / 60.0f);
    }
    ASSERT_FALSE(motion.moved());
    // Neither body changes position, so only the waking can turn the verdict within the next 30
    // steps.
    waking->SetAwake(true);
    for (int step = 0; step < 30; ++step) {
        motion.observe(world, 1.0f / 60.0f);
    }
    EXPECT_TRUE(motion.moved());
}

}  // namespace
