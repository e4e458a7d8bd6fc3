#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_mouse_joint.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

class Picking : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override { freshCore(1920, 1080, 40); }
    void TearDown() override { EXPECT_TRUE(linksSymmetric()); }

    // The anchor klot of the body the pick took, as the mouse interaction reads it.
    Klot* pickAnchor(b2Vec2 point) {
        b2Body* body = physics.pick(point);
        return body != nullptr ? anchorOf(body) : nullptr;
    }
};

TEST_F(Picking, PickJoinsTheBodyToTheFloorWithTheDragSettings) {
    std::vector<Klot*> row = addRow(2, 300, 300);
    store.update();
    b2Body* body = row[0]->body;
    body->SetAwake(false);
    const b2Vec2 point = physics.toMetres({318, 310});

    EXPECT_EQ(pickAnchor(point), row[0]) << "the anchor, whichever klot was hit";
    b2MouseJoint* joint = physics.mouseJoint;
    ASSERT_NE(joint, nullptr);
    EXPECT_GT(body->GetMass(), 0.2f);
    EXPECT_EQ(joint->GetBodyA(), physics.groundBody);
    EXPECT_EQ(joint->GetBodyB(), body);
    EXPECT_EQ(joint->GetTarget(), point);
    EXPECT_TRUE(joint->GetCollideConnected());
    EXPECT_TRUE(body->IsAwake());
    EXPECT_EQ(body->GetType(), b2_dynamicBody);
}

// The drag is felt, not read: a held klot follows a pointer that jumps 100 pixels in a tenth
// to a sixth of a second, overshooting by at most a few pixels, and holds its row up against
// gravity.
TEST_F(Picking, AHeldKlotFollowsThePointerQuicklyAndSteadily) {
    Klot* k = addRow(3, 300, 300)[0];
    store.update();
    ASSERT_EQ(pickAnchor(physics.toMetres({305, 310})), k);
    physics.setDragTarget(physics.toMetres({405, 310}));
    physics.setGravity(GRAVITY_ON);
    int32_t farthest = k->pos.x;
    int arrived = -1;
    for (int pass = 0; pass < 60; ++pass) {
        runPasses(1);
        store.update();
        farthest = std::max(farthest, k->pos.x);
        if (arrived < 0 && std::abs(k->pos.x - 400) <= 2) {
            arrived = pass;
        }
    }
    EXPECT_GE(arrived, 5) << "a spring, not a jump to the pointer";
    EXPECT_LE(arrived, 10) << "passes of 1/60 s until the klot is there";
    EXPECT_LE(farthest, 404) << "overshoot";
    EXPECT_NEAR(k->pos.y, 300, 3) << "held up against gravity";
}

TEST_F(Picking, StaticBodyIsPickedWithoutForceAndTurnsDynamic) {
    Klot* k = store.add(Klot::create(300, 300, 1));
    store.update();
    setStatic(k, true);
    ASSERT_EQ(pickAnchor(physics.toMetres({305, 305})), k);
    EXPECT_EQ(physics.mouseJoint->GetMaxForce(), 0.0f) << "the mass was read while static";
    EXPECT_EQ(k->body->GetType(), b2_dynamicBody);
}

TEST_F(Picking, NothingIsPickedOverTheDesktopTheTaskbarOrDuringADrag) {
    Klot* k = store.add(Klot::create(300, 300, 1));
    store.update();
    EXPECT_EQ(physics.pick(physics.toMetres({800, 800})), nullptr);
    EXPECT_EQ(physics.pick(physics.toMetres({800, 1060})), nullptr) << "the floor";
    EXPECT_EQ(physics.pick(physics.toMetres({-10, 500})), nullptr) << "a wall";
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_EQ(physics.world->GetJointCount(), 0);

    ASSERT_EQ(pickAnchor(physics.toMetres({305, 305})), k);
    b2MouseJoint* joint = physics.mouseJoint;
    EXPECT_EQ(physics.pick(physics.toMetres({305, 305})), nullptr);
    EXPECT_EQ(physics.mouseJoint, joint);
    EXPECT_EQ(physics.world->GetJointCount(), 1);

    physics.releaseDrag();
    physics.releaseDrag();
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_EQ(physics.world->GetJointCount(), 0);
}

TEST_F(Picking, FixturesOutsideThePickFilterAreSkipped) {
    struct Case {
        uint16 categoryBits;
        uint16 maskBits;
        bool picked;
    };
    for (const Case c : {Case{0x0001, 0xFFFF, true}, Case{0x8000, 0x0001, true},
                         Case{0x0000, 0xFFFF, false}, Case{0x0001, 0xFFFE, false}}) {
        freshCore(1920, 1080, 40);
        Klot* k = store.add(Klot::create(300, 300, 1));
        store.update();
        b2Filter filter;
        filter.categoryBits = c.categoryBits;
        filter.maskBits = c.maskBits;
        k->shape->SetFilterData(filter);
        EXPECT_EQ(physics.pick(physics.toMetres({305, 305})) != nullptr, c.picked)
            << std::hex << c.categoryBits << " " << c.maskBits;
        physics.releaseDrag();
    }
}

// Which of several overlapping shapes wins is the library's report order: the last one.
TEST_F(Picking, LastReportedShapeWins) {
    struct Reports : b2QueryCallback {
        b2Vec2 point;
        b2Body* last = nullptr;
        int count = 0;
        bool ReportFixture(b2Fixture* f) override {
            if (f->TestPoint(point) && f->GetBody()->GetUserData().pointer != 0) {
                last = f->GetBody();
                ++count;
            }
            return true;
        }
    };
    for (int order = 0; order < 2; ++order) {
        freshCore(1920, 1080, 40);
        Klot* a = store.add(Klot::create(300, 300, 1));
        Klot* b = store.add(Klot::create(order == 0 ? 306 : 294, 304, 2));
        store.update();
        Reports reports;
        reports.point = physics.toMetres({304, 308});
        physics.world->QueryAABB(
            &reports, {reports.point - b2Vec2(0.01f, 0.01f), reports.point + b2Vec2(0.01f, 0.01f)});
        ASSERT_EQ(reports.count, 2);
        Klot* expected = anchorOf(reports.last);
        EXPECT_EQ(pickAnchor(reports.point), expected);
        EXPECT_TRUE(expected == a || expected == b);
    }
}

// The boxes reach beyond the faces drawn: the body the caller shows under the point wins over
// the report order wherever the point lies on a body, a bound included; over nothing, nothing.
TEST_F(Picking, TheBodyShownUnderThePointWinsWhereverThePointIsOnABody) {
    Klot* upper = store.add(Klot::create(300, 300, 1));
    Klot* lower = store.add(Klot::create(300, 318, 2));
    Klot* sunk = store.add(Klot::create(600, 1030, 3));
    store.update();
    struct Case {
        PixelPoint point;
        Klot* shown;
        Klot* picked;
    };
    // 310 lies in both boxes of the column, 317 (the upper face's bottom row) in the lower's
    // alone; 1047 (the sunk klot's bottom row) in the floor alone.
    for (const Case c : {Case{{305, 310}, upper, upper}, Case{{305, 310}, lower, lower},
                         Case{{305, 317}, upper, upper}, Case{{305, 317}, nullptr, lower},
                         Case{{605, 1047}, sunk, sunk}, Case{{605, 1047}, nullptr, nullptr},
                         Case{{800, 800}, upper, nullptr}}) {
        b2Body* shown = c.shown != nullptr ? c.shown->body : nullptr;
        b2Body* picked = physics.pick(physics.toMetres(c.point), shown);
        EXPECT_EQ(picked != nullptr ? anchorOf(picked) : nullptr, c.picked)
            << c.point.x << ", " << c.point.y;
        physics.releaseDrag();
    }
}

// The floor is body A of the joint: a dragged klot pulled into the taskbar must still rest
// on it.
TEST_F(Picking, DraggedBodyKeepsCollidingWithTheFloor) {
    Klot* k = store.add(Klot::create(300, 900, 1));
    store.update();
    ASSERT_EQ(pickAnchor(physics.toMetres({305, 905})), k);
    physics.setDragTarget(physics.toMetres({305, 1075}));
    runPasses(120);
    EXPECT_LE(k->pos.y + GRID_Y, 1040 + 2);
    EXPECT_GT(k->pos.y, 1000);
}

// Box2D 2.4 destroys a body's joints with it; the stored joint must not outlive them.
TEST_F(Picking, DestroyingTheDraggedBodyForgetsTheJoint) {
    std::vector<Klot*> row = addRow(3, 300, 300);
    store.update();
    ASSERT_NE(physics.pick(physics.toMetres({305, 305})), nullptr);
    BodySet bodies;
    releaseBodies(row[1], bodies);
    bodies.destroyAll(physics);
    EXPECT_EQ(physics.mouseJoint, nullptr);
    physics.updateDragTarget();
    physics.releaseDrag();
    store.createMissingBodies();
    EXPECT_NE(physics.pick(physics.toMetres({305, 305})), nullptr) << "a new drag can start";
}

}  // namespace
