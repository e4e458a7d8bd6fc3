#include "klots/mouse_interaction.h"
#include "app/overlay_window.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <box2d/b2_mouse_joint.h>
#include <gtest/gtest.h>

namespace {

using M = MouseMessage;

int klotBodies() {
    return physics.world->GetBodyCount() - 4;
}

bool isDetachSound(int id) {
    return id == 108 || id == 112 || id == 113 || id == 114;
}

// A lone klot to drag with a lone target 25 pixels below it, a column of two to split, a
// lone klot to carry, and bare desktop far from all of them.
struct Scene {
    Klot* dragged;
    Klot* target;
    std::vector<Klot*> column;
    Klot* lone;
};

constexpr PixelPoint ON_DRAGGED{305, 308};
constexpr PixelPoint ON_COLUMN_TOP{605, 305};
constexpr PixelPoint ON_LONE{905, 308};
constexpr PixelPoint DESKTOP{1500, 700};

class MouseInteraction : public ::testing::Test {
protected:
    Scene scene{};

    void SetUp() override {
        freshCore(1920, 1080, 40);
        scene.dragged = store.add(Klot::create(300, 300, 1));
        scene.target = store.add(Klot::create(300, 325, 2));
        scene.column = addColumn(2, 600, 300);
        scene.lone = store.add(Klot::create(900, 300, 3));
        store.update();
    }
    void TearDown() override {
        EXPECT_TRUE(linksSymmetric());
        EXPECT_TRUE(allMarksZero());
    }

    static HookAnswer at(M message, PixelPoint p) { return mouseAt(message, p.x, p.y); }
};

TEST_F(MouseInteraction, LeftPressOnAKlotDragsItAndOnlyPressesOnKlotsAreTaken) {
    EXPECT_EQ(at(M::Move, {700, 700}), HookAnswer::Proceed);
    EXPECT_EQ(overlay.lastCursor, (PixelPoint{700, 700}));
    EXPECT_EQ(store.mode, Idle);

    EXPECT_EQ(at(M::LeftDown, DESKTOP), HookAnswer::Proceed);
    EXPECT_EQ(at(M::LeftDown, {500, 1060}), HookAnswer::Proceed) << "the taskbar";
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_EQ(at(M::LeftUp, DESKTOP), HookAnswer::Proceed);

    EXPECT_EQ(at(M::LeftDown, ON_LONE), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Drag);
    EXPECT_EQ(store.dragged, scene.lone);
    EXPECT_EQ(scene.lone->dragState, Lifted);
    ASSERT_NE(physics.mouseJoint, nullptr);

    // The target reaches the joint at the next pass, and the body follows from then on.
    const b2Vec2 jointTarget = physics.mouseJoint->GetTarget();
    EXPECT_EQ(at(M::Move, {1005, 408}), HookAnswer::Proceed);
    EXPECT_EQ(physics.mouseJoint->GetTarget(), jointTarget);
    EXPECT_EQ(physics.dragTarget, (PixelPoint{1005, 408}.toMetres()));
    runPasses(60);
    EXPECT_NEAR(scene.lone->pos.x, 1000, 2);
    EXPECT_NEAR(scene.lone->pos.y, 400, 2);

    EXPECT_EQ(at(M::LeftUp, {1005, 408}), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Idle);
    EXPECT_EQ(scene.lone->dragState, Normal);
    EXPECT_EQ(physics.mouseJoint, nullptr);
}

TEST_F(MouseInteraction, RightPressOnTheMiddleOfAColumnOfThreeSplitsOffTheBottomAndCarries) {
    std::vector<Klot*> column = addColumn(3, 1200, 300);
    store.update();
    const int bodiesBefore = klotBodies();

    EXPECT_EQ(at(M::RightDown, {1205, 325}), HookAnswer::Swallow);
    ASSERT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_TRUE(isDetachSound(headless.soundsPlayed[0]));
    EXPECT_EQ(column[1]->below, nullptr);
    EXPECT_EQ(column[2]->above, nullptr);
    EXPECT_EQ(klotBodies(), bodiesBefore + 1);
    EXPECT_EQ(column[0]->body, column[1]->body);
    EXPECT_NE(column[2]->body, column[1]->body);
    EXPECT_EQ(store.mode, Carry);
    EXPECT_EQ(store.dragged, column[0]);
    EXPECT_TRUE(overlay.swallowRightUp);
    EXPECT_EQ(column[0]->dragState, Carried);
    EXPECT_EQ(column[1]->dragState, Carried);
    EXPECT_EQ(column[2]->dragState, Normal);

    at(M::Move, {1405, 225});
    runPasses(60);
    EXPECT_NEAR(column[1]->pos.x, 1400, 2) << "the upper two are carried";
    EXPECT_NEAR(column[1]->pos.y, 218, 2);
    EXPECT_EQ(column[2]->pos, (PixelPoint{1200, 336})) << "the bottom one stays";

    EXPECT_EQ(at(M::RightUp, {1405, 225}), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Idle);
    EXPECT_FALSE(overlay.swallowRightUp);
    EXPECT_EQ(column[0]->dragState, Normal);
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
}

TEST_F(MouseInteraction, RightPressOnALoneKlotCarriesItWithoutASound) {
    EXPECT_EQ(at(M::RightDown, ON_LONE), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Carry);
    EXPECT_EQ(scene.lone->dragState, Carried);
    EXPECT_TRUE(headless.soundsPlayed.empty());
    at(M::Move, {955, 308});
    runPasses(30);
    EXPECT_GT(scene.lone->pos.x, 930);
    EXPECT_EQ(at(M::RightUp, {955, 308}), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Idle);
    EXPECT_EQ(scene.lone->dragState, Normal);
    EXPECT_TRUE(headless.soundsPlayed.empty());
}

TEST_F(MouseInteraction, RightReleaseCommitsASnapPreview) {
    at(M::LeftDown, ON_DRAGGED);
    at(M::Move, {ON_DRAGGED.x, ON_DRAGGED.y + 1});
    ASSERT_EQ(store.mode, SnapPreview);
    runPasses(3);
    EXPECT_EQ(at(M::RightUp, ON_DRAGGED), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Idle);
    EXPECT_EQ(scene.dragged->below, scene.target);
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_FALSE(overlay.swallowRightUp);
    EXPECT_EQ(at(M::LeftUp, ON_DRAGGED), HookAnswer::Proceed) << "the drag already ended";
    runPasses(2);
    EXPECT_EQ(scene.dragged->body, scene.target->body);
}

TEST_F(MouseInteraction, OtherMessagesGoToTheNextHookInEveryMode) {
    // Wheel, horizontal wheel, middle, X buttons and a double click.
    const uint32_t others[] = {0x020A, 0x020E, 0x0207, 0x0208, 0x0209, 0x020B, 0x020C, 0x0203};
    for (bool dragging : {false, true}) {
        if (dragging) {
            ASSERT_EQ(at(M::LeftDown, ON_LONE), HookAnswer::Swallow);
        }
        const InteractionMode before = store.mode;
        for (uint32_t message : others) {
            EXPECT_EQ(handleMouseEvent(message, ON_COLUMN_TOP), HookAnswer::NextHook)
                << std::hex << message;
            EXPECT_EQ(store.mode, before);
        }
        EXPECT_TRUE(headless.soundsPlayed.empty());
        EXPECT_EQ(scene.column[0]->below, scene.column[1]);
    }
    at(M::LeftUp, ON_LONE);
}

// Each row of the interaction's state table: the state reached by real events, one event,
// the answer to the hook and the mode after it.
enum class From { Idle, Drag, SnapPreview, Carry, CarryAfterLeftUp, IdleAfterCarryPress };

struct Row {
    const char* name;
    From from;
    M message;
    PixelPoint cursor;
    InteractionMode after;
    HookAnswer answer;
};

void reach(From from) {
    switch (from) {
        case From::Idle:
            return;
        case From::Drag:
            ASSERT_EQ(mouseAt(M::LeftDown, ON_DRAGGED.x, ON_DRAGGED.y), HookAnswer::Swallow);
            break;
        case From::SnapPreview:
            ASSERT_EQ(mouseAt(M::LeftDown, ON_DRAGGED.x, ON_DRAGGED.y), HookAnswer::Swallow);
            mouseAt(M::Move, ON_DRAGGED.x, ON_DRAGGED.y + 1);
            ASSERT_EQ(store.mode, SnapPreview);
            break;
        case From::Carry:
        case From::CarryAfterLeftUp:
            ASSERT_EQ(mouseAt(M::RightDown, 905, 308), HookAnswer::Swallow);
            ASSERT_EQ(store.mode, Carry);
            if (from == From::CarryAfterLeftUp) {
                ASSERT_EQ(mouseAt(M::LeftUp, 905, 308), HookAnswer::Proceed);
                ASSERT_EQ(physics.mouseJoint, nullptr);
            }
            break;
        case From::IdleAfterCarryPress:
            overlay.swallowRightUp = true;
            return;
    }
    runPasses(2);
}

TEST_F(MouseInteraction, StateTableRows) {
    const PixelPoint nudgeDown{ON_DRAGGED.x, ON_DRAGGED.y + 9};
    const PixelPoint nudgeUp{ON_DRAGGED.x, ON_DRAGGED.y - 9};
    const Row rows[] = {
        {"idle, left press on a klot", From::Idle, M::LeftDown, ON_LONE, Drag, HookAnswer::Swallow},
        {"idle, left press elsewhere", From::Idle, M::LeftDown, DESKTOP, Idle, HookAnswer::Proceed},
        {"idle, right press on a klot", From::Idle, M::RightDown, ON_COLUMN_TOP, Carry,
         HookAnswer::Swallow},
        {"idle, right press elsewhere", From::Idle, M::RightDown, DESKTOP, Idle,
         HookAnswer::Proceed},
        {"idle, move", From::Idle, M::Move, DESKTOP, Idle, HookAnswer::Proceed},
        {"drag, move that finds a target",
         From::Drag,
         M::Move,
         {ON_DRAGGED.x, ON_DRAGGED.y + 1},
         SnapPreview,
         HookAnswer::Proceed},
        {"drag, left press", From::Drag, M::LeftDown, ON_LONE, Drag, HookAnswer::Proceed},
        {"drag, right press", From::Drag, M::RightDown, ON_COLUMN_TOP, Drag, HookAnswer::Proceed},
        {"drag, left release", From::Drag, M::LeftUp, ON_LONE, Idle, HookAnswer::Swallow},
        {"drag, right release", From::Drag, M::RightUp, ON_LONE, Idle, HookAnswer::Swallow},
        {"preview, drift towards the target", From::SnapPreview, M::Move, nudgeDown, Idle,
         HookAnswer::Proceed},
        {"preview, drift away", From::SnapPreview, M::Move, nudgeUp, Drag, HookAnswer::Proceed},
        {"preview, left press", From::SnapPreview, M::LeftDown, ON_LONE, SnapPreview,
         HookAnswer::Proceed},
        {"preview, left release", From::SnapPreview, M::LeftUp, ON_DRAGGED, Idle,
         HookAnswer::Swallow},
        {"preview, right release", From::SnapPreview, M::RightUp, ON_DRAGGED, Idle,
         HookAnswer::Swallow},
        {"preview, right press on a klot", From::SnapPreview, M::RightDown, ON_COLUMN_TOP,
         SnapPreview, HookAnswer::Swallow},
        {"carry, right press on a klot", From::Carry, M::RightDown, ON_COLUMN_TOP, Carry,
         HookAnswer::Swallow},
        {"carry, left press", From::Carry, M::LeftDown, ON_DRAGGED, Carry, HookAnswer::Proceed},
        {"carry, left release", From::Carry, M::LeftUp, ON_LONE, Carry, HookAnswer::Proceed},
        {"carry, right release", From::Carry, M::RightUp, ON_LONE, Idle, HookAnswer::Swallow},
        {"carry after left release, left press on a klot", From::CarryAfterLeftUp, M::LeftDown,
         ON_DRAGGED, Drag, HookAnswer::Swallow},
        {"carry after left release, right press on a klot", From::CarryAfterLeftUp, M::RightDown,
         ON_COLUMN_TOP, Carry, HookAnswer::Swallow},
        {"idle, right release after a carry's press", From::IdleAfterCarryPress, M::RightUp,
         DESKTOP, Idle, HookAnswer::Swallow},
        {"idle, left release", From::Idle, M::LeftUp, DESKTOP, Idle, HookAnswer::Proceed},
        {"idle, right release", From::Idle, M::RightUp, DESKTOP, Idle, HookAnswer::Proceed},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        reach(row.from);
        const size_t soundsBefore = headless.soundsPlayed.size();
        const bool hadJoint = physics.mouseJoint != nullptr;
        EXPECT_EQ(at(row.message, row.cursor), row.answer);
        EXPECT_EQ(store.mode, row.after);
        EXPECT_TRUE(linksSymmetric());
        EXPECT_TRUE(allMarksZero());

        const bool splits =
            row.message == M::RightDown && row.cursor == ON_COLUMN_TOP && row.from != From::Drag;
        EXPECT_EQ(scene.column[0]->below == nullptr, splits) << "split in every mode but Drag";
        if (splits) {
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore + 1);
        } else if (row.after != Idle || row.from != From::SnapPreview) {
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore);
        }
        if (row.from == From::SnapPreview && row.after == Idle) {
            EXPECT_EQ(scene.dragged->below, scene.target) << "committed";
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore + 1);
        }
        if (row.after == Idle) {
            EXPECT_EQ(physics.mouseJoint, nullptr);
            EXPECT_EQ(store.dragged, nullptr);
        }
        if (row.message == M::LeftDown && row.answer == HookAnswer::Proceed && hadJoint) {
            EXPECT_EQ(store.dragged->dragState, row.after == Carry ? Carried : Lifted)
                << "the held assembly is untouched";
        }
        if (row.from == From::Carry && row.message == M::LeftUp) {
            EXPECT_EQ(physics.mouseJoint, nullptr);
            EXPECT_EQ(scene.lone->dragState, Carried) << "carried until the right release";
        }
        if (row.from == From::CarryAfterLeftUp && row.after == Drag) {
            EXPECT_EQ(store.dragged, scene.dragged);
            EXPECT_EQ(scene.lone->dragState, Carried) << "the piece carried before keeps it";
        }
        if (row.message == M::RightUp && row.answer == HookAnswer::Swallow) {
            EXPECT_FALSE(overlay.swallowRightUp);
        }
        if (row.message == M::RightDown && row.after == Carry && row.from == From::Idle) {
            EXPECT_TRUE(overlay.swallowRightUp);
        }
    }
}

TEST_F(MouseInteraction, RightPressOnAKlotWhosePickFailsSplitsAndSwallowsOnly) {
    // Below the box of the column's lower klot but inside its hit area.
    const PixelPoint belowTheBox{605, 318 + 17};
    EXPECT_EQ(store.klotAt(belowTheBox.x, belowTheBox.y), scene.column[1]);
    EXPECT_EQ(at(M::RightDown, belowTheBox), HookAnswer::Swallow);
    EXPECT_EQ(store.mode, Idle);
    EXPECT_EQ(scene.column[1]->above, nullptr) << "split";
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_FALSE(overlay.swallowRightUp);
    EXPECT_EQ(at(M::RightUp, belowTheBox), HookAnswer::Proceed);
}

// During a preview or a carry, splitting what the interaction holds would destroy the body
// on the drag joint or strand the preview's candidates in a piece with its own body.
TEST_F(MouseInteraction, RightPressNeverSplitsTheAssemblyThatIsHeldOrTargeted) {
    struct Case {
        const char* name;
        bool carry;
        PixelPoint press;
    };
    const Case cases[] = {
        {"preview, on the dragged assembly", false, {302, 290}},
        {"preview, on the target", false, {305, 352}},
        {"carry, on the carried assembly", true, {1205, 305}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // A klot above the dragged one and one below the target make both splittable.
        BodySet bodies;
        scene.dragged->releaseBodies(bodies);
        scene.target->releaseBodies(bodies);
        bodies.destroyAll();
        scene.dragged->linkAbove(store.add(Klot::create(300, 282, 4)));
        scene.target->linkBelow(store.add(Klot::create(300, 343, 4)));
        std::vector<Klot*> column = addColumn(3, 1200, 300);
        store.createMissingBodies();
        if (c.carry) {
            // Carries the upper two of the column, which could still be split.
            ASSERT_EQ(at(M::RightDown, {1205, 325}), HookAnswer::Swallow);
            ASSERT_EQ(store.mode, Carry);
        } else {
            at(M::LeftDown, ON_DRAGGED);
            at(M::Move, {ON_DRAGGED.x, ON_DRAGGED.y + 1});
            ASSERT_EQ(store.mode, SnapPreview);
        }
        runPasses(2);
        const InteractionMode mode = store.mode;
        b2MouseJoint* joint = physics.mouseJoint;
        ASSERT_NE(joint, nullptr);
        const size_t sounds = headless.soundsPlayed.size();

        EXPECT_EQ(at(M::RightDown, c.press), HookAnswer::Swallow);
        EXPECT_EQ(store.mode, mode);
        EXPECT_EQ(physics.mouseJoint, joint);
        EXPECT_EQ(headless.soundsPlayed.size(), sounds) << "nothing split";
        EXPECT_NE(scene.dragged->above, nullptr);
        EXPECT_NE(scene.target->below, nullptr);
        EXPECT_EQ(column[0]->below, column[1]);
        EXPECT_TRUE(linksSymmetric());
        EXPECT_TRUE(allMarksZero());

        // The held assembly still ends as it should.
        at(c.carry ? M::RightUp : M::LeftUp, c.press);
        EXPECT_EQ(store.mode, Idle);
        if (!c.carry) {
            EXPECT_EQ(scene.dragged->below, scene.target);
        }
    }
}

// Reset and Load clear the store in the middle of any interaction; nothing may point at the
// deleted klots or keep a joint afterwards, and the next events must find a calm store.
TEST_F(MouseInteraction, ClearingTheStoreEndsEveryInteraction) {
    for (From from : {From::Drag, From::SnapPreview, From::Carry, From::CarryAfterLeftUp}) {
        SCOPED_TRACE(static_cast<int>(from));
        SetUp();
        reach(from);
        ASSERT_NE(store.mode, Idle);
        store.clear();
        EXPECT_EQ(store.mode, Idle);
        EXPECT_EQ(store.dragged, nullptr);
        EXPECT_EQ(store.snapTo, nullptr);
        EXPECT_EQ(store.snapFrom, nullptr);
        EXPECT_EQ(store.driftX, 0);
        EXPECT_EQ(store.driftY, 0);
        EXPECT_EQ(physics.mouseJoint, nullptr);
        EXPECT_EQ(physics.world->GetJointCount(), 0);
        EXPECT_EQ(klotBodies(), 0);

        EXPECT_EQ(at(M::Move, {310, 320}), HookAnswer::Proceed);
        EXPECT_EQ(at(M::LeftUp, {310, 320}), HookAnswer::Proceed);
        store.spawn();
        runPasses(2);
        EXPECT_EQ(at(M::RightUp, {310, 320}), from == From::Carry || from == From::CarryAfterLeftUp
                                                  ? HookAnswer::Swallow
                                                  : HookAnswer::Proceed)
            << "the carry's own release is still swallowed";
        EXPECT_EQ(store.mode, Idle);
    }
}

}  // namespace
