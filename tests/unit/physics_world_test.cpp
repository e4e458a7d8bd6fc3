#include "physics/physics_world.h"
#include "klots/klot_store.h"
#include "klots/palettes.h"
#include "klots/play_area.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

float floorTopMetres(const PhysicsWorld& physics) {
    const b2Fixture* floor = physics.groundBody->GetFixtureList();
    return floor->GetAABB(0).upperBound.y - b2_polygonRadius;
}

TEST(PixelPoint, ConvertsWithTruncationAndTheShortFactor) {
    constexpr int32_t SCREEN_HEIGHT = 1080;
    EXPECT_EQ(PixelPoint::fromMetres({1.0f, 1.0f}, SCREEN_HEIGHT), (PixelPoint{66, 1014}));
    EXPECT_EQ(PixelPoint::fromMetres({-0.01f, 0.0f}, SCREEN_HEIGHT).x, 0)
        << "truncates toward zero";

    const b2Vec2 m = PixelPoint{66, 1014}.toMetres(SCREEN_HEIGHT);
    EXPECT_FLOAT_EQ(m.x, 66.0f * 0.0151515f);
    EXPECT_FLOAT_EQ(m.y, 66.0f * 0.0151515f);
    EXPECT_LT(m.x, 1.0f);

    // A body flung far off, or a NaN, must not become an undefined conversion.
    EXPECT_EQ(PixelPoint::fromMetres({1.0e12f, -1.0e12f}, SCREEN_HEIGHT),
              (PixelPoint{1000000000, 1000001080}));
    EXPECT_EQ(PixelPoint::fromMetres({std::nanf(""), 0.0f}, SCREEN_HEIGHT).x, 0);
}

class PhysicsWorldTest : public testing::Test, protected TestScene {};

TEST_F(PhysicsWorldTest, BoundsFollowScreenAndWorkArea) {
    freshCore(1920, 1080, 40);
    EXPECT_NEAR(floorTopMetres(physics), (40 + FLOOR_LIFT) * 0.0151515f, 1e-5f);
    EXPECT_EQ(physics.world->GetBodyCount(), 4);

    freshCore(1920, 1080);
    scene.changeDesktop({{Monitor{{0, 0, 1920, 1080}, {62, 0, 1920, 1080}, true}}});
    EXPECT_NEAR(floorTopMetres(physics), FLOOR_LIFT * 0.0151515f, 1e-5f);
}

// A pass simulates the real time it took, however slow the present; only a stall beyond a
// quarter of a second is cut short.
TEST_F(PhysicsWorldTest, StepFollowsRealTimeUpToAQuarterOfASecond) {
    struct Case {
        float frame;
        float stepped;
    };
    for (const Case c : {Case{0.01f, 0.01f}, Case{0.1f, 0.1f}, Case{0.2f, 0.2f}, Case{0.25f, 0.25f},
                         Case{3.0f, 0.25f}}) {
        freshCore();
        physics.setGravity(GRAVITY_ON);
        Klot* k = store.add(Klot::create(500, 100, BASIC_RED));
        store.update();
        b2Body* body = k->body;
        physics.step(c.frame);
        EXPECT_NEAR(body->GetLinearVelocity().y, -10.0f * c.stepped, 1e-4f) << c.frame;
    }
}

// Box2D integrates semi-implicitly, so a body falling from rest for T seconds in n equal
// sub-steps drops g T² (n + 1) / 2n: the drop tells how the step was cut.
TEST_F(PhysicsWorldTest, StepIsCutIntoEqualSubStepsShortEnoughForAFallFromTheTop) {
    struct Case {
        int32_t screenHeight;
        float frame;
        int subSteps;
    };
    for (const Case c : {Case{1080, 0.1f, 12}, Case{1080, 1.0f / 30.0f, 4},
                         Case{1080, 1.0f / 60.0f, 2}, Case{1080, 1.0f, 30}, Case{1080, 0.005f, 1},
                         Case{2160, 1.0f / 30.0f, 5}, Case{4320, 1.0f / 30.0f, 7}}) {
        freshCore(800, c.screenHeight);
        physics.setGravity(GRAVITY_ON);
        Klot* k = store.add(Klot::create(400, c.screenHeight - 300, BASIC_RED));
        store.update();
        const float start = k->body->GetPosition().y;
        physics.step(c.frame);
        const float t = std::min(c.frame, MAX_TIME_STEP);
        const auto n = static_cast<float>(c.subSteps);
        EXPECT_NEAR(start - k->body->GetPosition().y, 10.0f * t * t * (n + 1.0f) / (2.0f * n),
                    2e-6f)
            << c.screenHeight << " px, " << c.frame << " s";
    }
}

TEST_F(PhysicsWorldTest, GravityAndOverlaySwitches) {
    EXPECT_FALSE(physics.isGravityOn());
    physics.toggleGravity();
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, -10.0f));
    physics.toggleGravity();
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, 0.0f));
    physics.setGravity(GRAVITY_ON);
    physics.setGravity(GRAVITY_ON);
    EXPECT_TRUE(physics.isGravityOn());
    EXPECT_EQ(physics.world->GetGravity(), b2Vec2(0.0f, -10.0f));
}

TEST_F(PhysicsWorldTest, GravityWakesKlotsAsleepInMidAir) {
    Klot* k = store.add(Klot::create(500, 300, BASIC_RED));
    runPasses(120, 1.0f / 30.0f);
    ASSERT_FALSE(k->body->IsAwake());
    for (int toggle = 0; toggle < 2; ++toggle) {
        physics.toggleGravity();
        EXPECT_TRUE(k->body->IsAwake());
    }
    physics.setGravity(GRAVITY_ON);
    runPasses(10, 1.0f / 30.0f);
    store.update();
    EXPECT_GT(k->pos.y, 300);
}

TEST_F(PhysicsWorldTest, BodiesAreDynamicAndNeverRotate) {
    b2Body* body = physics.createBody();
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_EQ(body->GetPosition(), b2Vec2(0.0f, 0.0f));
    physics.destroyBody(body);
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

struct Drop {
    const char* name;
    int32_t screenHeight;
    // Where the dropped klot's face starts: this many pixels above the face it falls onto,
    // and dx right of the left klot there.
    int32_t height;
    int32_t dx;
    int32_t rowLength;
};

class Landing : public testing::TestWithParam<Drop>, protected TestScene {
protected:
    void passes(int count) {
        runPasses(count, 1.0f / 30.0f);
        store.update();
    }
};

// At 1/30 s per pass, the slowest passes, a klot falling a few hundred pixels moves farther in
// one step than a box is tall: unless the step is cut, it sinks into what it lands on.
TEST_P(Landing, AFallingKlotComesToRestOnTopOfWhatItFallsOnto) {
    const Drop& d = GetParam();
    freshCore(1920, d.screenHeight, 40);
    physics.setGravity(GRAVITY_ON);
    const std::vector<Klot*> row = addRow(d.rowLength, 900, d.screenHeight - 40 - 17);
    passes(30);
    const PixelPoint rest = row.front()->pos;
    Klot* k = store.add(Klot::create(rest.x + d.dx, rest.y - d.height, 1));
    passes(120);
    EXPECT_EQ(row.front()->pos, rest);
    const int32_t above = rest.y - k->pos.y;
    EXPECT_GE(above, 25);
    EXPECT_LE(above, 27);
    EXPECT_NEAR(k->pos.x, rest.x + d.dx, 2);
    EXPECT_FALSE(k->body->IsAwake()) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(
    Drops, Landing,
    testing::Values(Drop{"from300OntoTheLeftKlot", 1080, 300, 0, 2},
                    Drop{"from300OntoTheJoint", 1080, 300, 7, 2},
                    Drop{"from300OntoTheRightKlot", 1080, 300, 15, 2},
                    // One whole step of 1/30 s sank this one, though not the three above.
                    Drop{"from306OntoTheJoint", 1080, 306, 7, 2},
                    Drop{"from800OntoTheLeftKlot", 1080, 800, 0, 2},
                    Drop{"from800OntoTheJoint", 1080, 800, 7, 2},
                    Drop{"from800OntoTheRightKlot", 1080, 800, 15, 2},
                    Drop{"from990OntoTheLeftKlot", 1080, 990, 0, 2},
                    Drop{"from990OntoTheJoint", 1080, 990, 7, 2},
                    Drop{"from990OntoTheRightKlot", 1080, 990, 15, 2},
                    Drop{"from990OntoALoneKlot", 1080, 990, 0, 1},
                    Drop{"fromTheTopOfATallScreenOntoARow", 2160, 2080, 7, 2},
                    Drop{"fromTheTopOfATallScreenOntoALoneKlot", 2160, 2080, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Slow presents make long passes; the world must keep real time through them.
class RealTime : public testing::TestWithParam<float>, protected TestScene {
protected:
    // Passes of the given length until `done`; the real time they covered.
    template <typename Done>
    float passUntil(Done done) {
        float elapsed = 0.0f;
        while (!done() && elapsed < 10.0f) {
            scene.runPass(GetParam());
            elapsed += GetParam();
        }
        return elapsed;
    }
};

// 983 pixels are 14.9 m: a fall of 1.73 s at 10 m/s².
TEST_P(RealTime, AFallTakesItsTimeWhateverThePassesCost) {
    freshCore(1920, 1080, 40);
    physics.setGravity(GRAVITY_ON);
    Klot* k = store.add(Klot::create(900, 1021 - 983, BASIC_RED));
    scene.runPass(0.0f);
    const float landed = passUntil([k] { return k->pos.y >= 1020; });
    // A pass shows where the world stood at its start: the landing shows a pass later.
    EXPECT_GT(landed, 1.70f);
    EXPECT_LT(landed, 1.75f + 2.0f * GetParam());
}

TEST_P(RealTime, ADraggedKlotFollowsThePointerInRealTime) {
    freshCore(1920, 1080, 40);
    Klot* k = store.add(Klot::create(300, 500, BASIC_RED));
    scene.runPass(0.0f);
    ASSERT_TRUE(mouseAt(PointerEvent::LeftDown, 305, 508));
    mouseAt(PointerEvent::Move, 705, 508);
    const float reached = passUntil([k] { return k->pos.x >= 690; });
    // The joint's spring at 5 Hz closes most of the distance in a few tenths of a second.
    EXPECT_LT(reached, 0.45f + GetParam());
    mouseAt(PointerEvent::LeftUp, 705, 508);
}

INSTANTIATE_TEST_SUITE_P(PassLengths, RealTime, testing::Values(1.0f / 60.0f, 0.1f, 0.25f));

}  // namespace
