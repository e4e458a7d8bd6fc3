#include "klots/mouse_interaction.h"
#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "klots/sound_player.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <box2d/b2_body.h>
#include <box2d/b2_mouse_joint.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using M = PointerEvent;
using Mode = InteractionMode;

constexpr bool CONSUMED = true;
constexpr bool PASSED_ON = false;

bool isDetachSound(int id) {
    return std::ranges::find(DETACH_SOUNDS, id) != DETACH_SOUNDS.end();
}

// A lone klot to drag with a lone target 25 pixels below it, a column of two to split, a
// lone klot to carry, and bare desktop far from all of them.
struct Pieces {
    Klot* dragged;
    Klot* target;
    std::vector<Klot*> column;
    Klot* lone;
};

constexpr PixelPoint ON_DRAGGED{305, 308};
constexpr PixelPoint ON_COLUMN_TOP{605, 305};
constexpr PixelPoint ON_LONE{905, 308};
constexpr PixelPoint DESKTOP{1500, 700};

// The states the interaction's cases start from, each reached by real events.
enum class From { Idle, Drag, SnapPreview, Carry, CarryAfterLeftUp, IdleAfterCarryPress };

class MouseInteractionTest : public ::testing::Test, protected TestScene {
protected:
    Pieces pieces{};

    void SetUp() override {
        freshCore(1920, 1080, 40);
        pieces.dragged = store.add(Klot::create(300, 300, 1));
        pieces.target = store.add(Klot::create(300, 325, 2));
        pieces.column = addColumn(2, 600, 300);
        pieces.lone = store.add(Klot::create(900, 300, 3));
        store.update();
    }
    void TearDown() override { EXPECT_TRUE(linksSymmetric()); }

    bool at(M event, PixelPoint p) { return mouseAt(event, p.x, p.y); }
    int klotBodies() const { return physics.world->GetBodyCount() - 4; }
    void reach(From from);
};

TEST_F(MouseInteractionTest, LeftPressOnAKlotDragsItAndOnlyPressesOnKlotsAreTaken) {
    EXPECT_FALSE(at(M::Move, {700, 700}));
    EXPECT_EQ(interaction.lastCursor(), (PixelPoint{700, 700}));
    EXPECT_EQ(interaction.mode(), Mode::Idle);

    EXPECT_FALSE(at(M::LeftDown, DESKTOP));
    EXPECT_FALSE(at(M::LeftDown, {500, 1060})) << "the taskbar";
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_FALSE(at(M::LeftUp, DESKTOP));

    EXPECT_TRUE(at(M::LeftDown, ON_LONE));
    EXPECT_EQ(interaction.mode(), Mode::Drag);
    EXPECT_EQ(interaction.grabbed(), pieces.lone);
    EXPECT_EQ(pieces.lone->dragState, DragState::Lifted);
    ASSERT_NE(physics.mouseJoint, nullptr);

    // The target reaches the joint at the next pass, and the body follows from then on.
    const b2Vec2 jointTarget = physics.mouseJoint->GetTarget();
    EXPECT_FALSE(at(M::Move, {1005, 408}));
    EXPECT_EQ(physics.mouseJoint->GetTarget(), jointTarget);
    EXPECT_EQ(physics.dragTarget, physics.toMetres({1005, 408}));
    runPasses(60);
    EXPECT_NEAR(pieces.lone->pos.x, 1000, 2);
    EXPECT_NEAR(pieces.lone->pos.y, 400, 2);

    EXPECT_TRUE(at(M::LeftUp, {1005, 408}));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_EQ(pieces.lone->dragState, DragState::Normal);
    EXPECT_EQ(physics.mouseJoint, nullptr);
}

TEST_F(MouseInteractionTest, RightPressOnTheMiddleOfAColumnOfThreeSplitsOffTheBottomAndCarries) {
    std::vector<Klot*> column = addColumn(3, 1200, 300);
    store.update();
    const int bodiesBefore = klotBodies();

    EXPECT_TRUE(at(M::RightDown, {1205, 325}));
    ASSERT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_TRUE(isDetachSound(headless.soundsPlayed[0]));
    EXPECT_EQ(column[1]->below, nullptr);
    EXPECT_EQ(column[2]->above, nullptr);
    EXPECT_EQ(klotBodies(), bodiesBefore + 1);
    EXPECT_EQ(column[0]->body, column[1]->body);
    EXPECT_NE(column[2]->body, column[1]->body);
    EXPECT_EQ(interaction.mode(), Mode::Carry);
    EXPECT_EQ(interaction.grabbed(), column[0]);
    EXPECT_TRUE(interaction.swallowsRightUp());
    EXPECT_EQ(column[0]->dragState, DragState::Carried);
    EXPECT_EQ(column[1]->dragState, DragState::Carried);
    EXPECT_EQ(column[2]->dragState, DragState::Normal);

    // The boxes of the pieces overlap where they were split, their faces do not: they never
    // push each other, while the press holds still or when it moves away.
    runPasses(60);
    EXPECT_EQ(column[2]->pos, (PixelPoint{1200, 336})) << "the bottom one stays";
    EXPECT_EQ(column[1]->pos, (PixelPoint{1200, 318})) << "the upper two stay";
    at(M::Move, {1405, 225});
    runPasses(60);
    EXPECT_NEAR(column[1]->pos.x, 1400, 2) << "the upper two are carried";
    EXPECT_NEAR(column[1]->pos.y, 218, 2);
    EXPECT_EQ(column[2]->pos, (PixelPoint{1200, 336})) << "the bottom one stays";

    EXPECT_TRUE(at(M::RightUp, {1405, 225}));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_FALSE(interaction.swallowsRightUp());
    EXPECT_EQ(column[0]->dragState, DragState::Normal);
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
}

// The pixel rows of the frame at x that show the colour.
std::vector<int32_t> rowsShowing(const OverlayWindow& window, int32_t x, uint32_t color) {
    const Bgra face{static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
                    static_cast<uint8_t>(color), 255};
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < window.frame.height; ++y) {
        if (pixelAt(window, x, y) == face) {
            rows.push_back(y);
        }
    }
    return rows;
}

constexpr uint32_t RED = BASIC_RED;
constexpr uint32_t BLUE = BASIC_BLUE;
// A tower of five rows of two, top down; red is the middle row.
constexpr uint32_t TOWER_ROW_COLOURS[5] = {WHITE, BASIC_GREEN, RED, BLUE, BASIC_YELLOW};

// The boxes are taller than the grid, so near the bottom of a face the pointer lies in the box
// of the klot below as well, and on the bottom row in that box alone: a press must take the
// assembly of the klot drawn under the pointer all the same.
TEST_F(MouseInteractionTest, RightPressOnEveryRowOfAFaceCarriesThePieceHoldingIt) {
    const auto buildTower = [this] {
        freshCore(1920, 1080, 40);
        const std::vector<Klot*> tower = addGrid(2, 5, 1200, 300);
        for (size_t i = 0; i < tower.size(); ++i) {
            tower[i]->color = TOWER_ROW_COLOURS[i / 2];
        }
        store.update();
        return tower;
    };
    buildTower();
    show();
    const std::vector<int32_t> redRows = rowsShowing(overlay(), 1205, RED);
    ASSERT_EQ(redRows.size(), 17u);
    for (const int32_t y : redRows) {
        const std::vector<Klot*> tower = buildTower();
        EXPECT_TRUE(at(M::RightDown, {1205, y}));
        ASSERT_EQ(interaction.mode(), Mode::Carry) << y;
        EXPECT_EQ(tower[4]->dragState, DragState::Carried) << "pressed on row " << y;
        EXPECT_EQ(tower[6]->dragState, DragState::Normal) << "pressed on row " << y;
        EXPECT_EQ(tower[4]->below, nullptr) << "split under red";
    }
}

// Three rows of their own stacked on the grid, so that every row of the upper two faces lies in
// some box; the lowest face's bottom row lies in none, and a press there still finds nothing.
TEST_F(MouseInteractionTest, LeftPressOnEveryRowOfAFaceDragsTheAssemblyHoldingIt) {
    freshCore(1920, 1080, 40);
    const std::vector<Klot*> red = addRow(2, 1200, 300, RED);
    const std::vector<Klot*> blue = addRow(2, 1200, 318, BLUE);
    addRow(2, 1200, 336, TOWER_ROW_COLOURS[4]);
    store.update();
    show();
    for (const auto& [colour, expected] : {std::pair{RED, red[0]}, std::pair{BLUE, blue[0]}}) {
        const std::vector<int32_t> rows = rowsShowing(overlay(), 1205, colour);
        ASSERT_EQ(rows.size(), 17u);
        for (const int32_t y : rows) {
            EXPECT_TRUE(at(M::LeftDown, {1205, y}));
            EXPECT_EQ(interaction.grabbed(), expected) << "pressed on row " << y;
            at(M::LeftUp, {1205, y});
        }
    }
}

TEST_F(MouseInteractionTest, RightPressOnALoneKlotCarriesItWithoutASound) {
    EXPECT_TRUE(at(M::RightDown, ON_LONE));
    EXPECT_EQ(interaction.mode(), Mode::Carry);
    EXPECT_EQ(pieces.lone->dragState, DragState::Carried);
    EXPECT_TRUE(headless.soundsPlayed.empty());
    at(M::Move, {955, 308});
    runPasses(30);
    EXPECT_GT(pieces.lone->pos.x, 930);
    EXPECT_TRUE(at(M::RightUp, {955, 308}));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_EQ(pieces.lone->dragState, DragState::Normal);
    EXPECT_TRUE(headless.soundsPlayed.empty());
}

TEST_F(MouseInteractionTest, RightReleaseCommitsASnapPreview) {
    at(M::LeftDown, ON_DRAGGED);
    at(M::Move, {ON_DRAGGED.x, ON_DRAGGED.y + 1});
    ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
    runPasses(3);
    EXPECT_TRUE(at(M::RightUp, ON_DRAGGED));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_EQ(pieces.dragged->below, pieces.target);
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_FALSE(interaction.swallowsRightUp());
    EXPECT_FALSE(at(M::LeftUp, ON_DRAGGED)) << "the drag already ended";
    runPasses(2);
    EXPECT_EQ(pieces.dragged->body, pieces.target->body);
}

// Each row of the interaction's state table: the state reached by real events, one event,
// whether the event is consumed and the mode after it.
struct Row {
    const char* name;
    From from;
    M event;
    PixelPoint cursor;
    Mode after;
    bool consumed;
};

void MouseInteractionTest::reach(From from) {
    switch (from) {
        case From::Idle:
            return;
        case From::Drag:
            ASSERT_TRUE(mouseAt(M::LeftDown, ON_DRAGGED.x, ON_DRAGGED.y));
            break;
        case From::SnapPreview:
            ASSERT_TRUE(mouseAt(M::LeftDown, ON_DRAGGED.x, ON_DRAGGED.y));
            mouseAt(M::Move, ON_DRAGGED.x, ON_DRAGGED.y + 1);
            ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
            break;
        case From::Carry:
        case From::CarryAfterLeftUp:
            ASSERT_TRUE(mouseAt(M::RightDown, 905, 308));
            ASSERT_EQ(interaction.mode(), Mode::Carry);
            if (from == From::CarryAfterLeftUp) {
                ASSERT_FALSE(mouseAt(M::LeftUp, 905, 308));
                ASSERT_EQ(physics.mouseJoint, nullptr);
            }
            break;
        case From::IdleAfterCarryPress:
            // The carry's klots go (a load replaces them) before the button comes up.
            ASSERT_TRUE(mouseAt(M::RightDown, 905, 308));
            interaction.forget();
            return;
    }
    runPasses(2);
}

TEST_F(MouseInteractionTest, StateTableRows) {
    const PixelPoint nudgeDown{ON_DRAGGED.x, ON_DRAGGED.y + 9};
    const PixelPoint nudgeUp{ON_DRAGGED.x, ON_DRAGGED.y - 9};
    const Row rows[] = {
        {"idle, left press on a klot", From::Idle, M::LeftDown, ON_LONE, Mode::Drag, CONSUMED},
        {"idle, left press elsewhere", From::Idle, M::LeftDown, DESKTOP, Mode::Idle, PASSED_ON},
        {"idle, right press on a klot", From::Idle, M::RightDown, ON_COLUMN_TOP, Mode::Carry,
         CONSUMED},
        {"idle, right press elsewhere", From::Idle, M::RightDown, DESKTOP, Mode::Idle, PASSED_ON},
        {"idle, move", From::Idle, M::Move, DESKTOP, Mode::Idle, PASSED_ON},
        {"drag, move that finds a target",
         From::Drag,
         M::Move,
         {ON_DRAGGED.x, ON_DRAGGED.y + 1},
         Mode::SnapPreview,
         PASSED_ON},
        {"drag, left press", From::Drag, M::LeftDown, ON_LONE, Mode::Drag, PASSED_ON},
        {"drag, right press", From::Drag, M::RightDown, ON_COLUMN_TOP, Mode::Drag, PASSED_ON},
        {"drag, left release", From::Drag, M::LeftUp, ON_LONE, Mode::Idle, CONSUMED},
        {"drag, right release", From::Drag, M::RightUp, ON_LONE, Mode::Idle, CONSUMED},
        {"preview, drift towards the target", From::SnapPreview, M::Move, nudgeDown, Mode::Idle,
         PASSED_ON},
        {"preview, drift away", From::SnapPreview, M::Move, nudgeUp, Mode::Drag, PASSED_ON},
        {"preview, left press", From::SnapPreview, M::LeftDown, ON_LONE, Mode::SnapPreview,
         PASSED_ON},
        {"preview, left release", From::SnapPreview, M::LeftUp, ON_DRAGGED, Mode::Idle, CONSUMED},
        {"preview, right release", From::SnapPreview, M::RightUp, ON_DRAGGED, Mode::Idle, CONSUMED},
        {"preview, right press on a klot", From::SnapPreview, M::RightDown, ON_COLUMN_TOP,
         Mode::SnapPreview, CONSUMED},
        {"carry, right press on a klot", From::Carry, M::RightDown, ON_COLUMN_TOP, Mode::Carry,
         CONSUMED},
        {"carry, left press", From::Carry, M::LeftDown, ON_DRAGGED, Mode::Carry, PASSED_ON},
        {"carry, left release", From::Carry, M::LeftUp, ON_LONE, Mode::Carry, PASSED_ON},
        {"carry, right release", From::Carry, M::RightUp, ON_LONE, Mode::Idle, CONSUMED},
        {"carry after left release, left press on a klot", From::CarryAfterLeftUp, M::LeftDown,
         ON_DRAGGED, Mode::Drag, CONSUMED},
        {"carry after left release, right press on a klot", From::CarryAfterLeftUp, M::RightDown,
         ON_COLUMN_TOP, Mode::Carry, CONSUMED},
        {"idle, right release after a carry's press", From::IdleAfterCarryPress, M::RightUp,
         DESKTOP, Mode::Idle, CONSUMED},
        {"idle, left release", From::Idle, M::LeftUp, DESKTOP, Mode::Idle, PASSED_ON},
        {"idle, right release", From::Idle, M::RightUp, DESKTOP, Mode::Idle, PASSED_ON},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        reach(row.from);
        const size_t soundsBefore = headless.soundsPlayed.size();
        const bool hadJoint = physics.mouseJoint != nullptr;
        EXPECT_EQ(at(row.event, row.cursor), row.consumed);
        EXPECT_EQ(interaction.mode(), row.after);
        EXPECT_TRUE(linksSymmetric());

        const bool splits =
            row.event == M::RightDown && row.cursor == ON_COLUMN_TOP && row.from != From::Drag;
        EXPECT_EQ(pieces.column[0]->below == nullptr, splits) << "split in every mode but Drag";
        if (splits) {
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore + 1);
        } else if (row.after != Mode::Idle || row.from != From::SnapPreview) {
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore);
        }
        if (row.from == From::SnapPreview && row.after == Mode::Idle) {
            EXPECT_EQ(pieces.dragged->below, pieces.target) << "committed";
            EXPECT_EQ(headless.soundsPlayed.size(), soundsBefore + 1);
        }
        if (row.after == Mode::Idle) {
            EXPECT_EQ(physics.mouseJoint, nullptr);
            EXPECT_EQ(interaction.grabbed(), nullptr);
        }
        if (row.event == M::LeftDown && !row.consumed && hadJoint) {
            EXPECT_EQ(interaction.grabbed()->dragState,
                      row.after == Mode::Carry ? DragState::Carried : DragState::Lifted)
                << "the grabbed assembly is untouched";
        }
        if (row.from == From::Carry && row.event == M::LeftUp) {
            EXPECT_EQ(physics.mouseJoint, nullptr);
            EXPECT_EQ(pieces.lone->dragState, DragState::Carried)
                << "carried until the right release";
        }
        if (row.from == From::CarryAfterLeftUp && row.after == Mode::Drag) {
            EXPECT_EQ(interaction.grabbed(), pieces.dragged);
            EXPECT_EQ(pieces.lone->dragState, DragState::Carried)
                << "the piece carried before keeps it";
        }
        if (row.event == M::RightUp && row.consumed) {
            EXPECT_FALSE(interaction.swallowsRightUp());
        }
        if (row.event == M::RightDown && row.after == Mode::Carry && row.from == From::Idle) {
            EXPECT_TRUE(interaction.swallowsRightUp());
        }
    }
}

TEST_F(MouseInteractionTest, RightPressOnAKlotWhosePickFailsSplitsAndSwallowsOnly) {
    // Below the box of the column's lower klot but inside its hit area.
    const PixelPoint belowTheBox{605, 318 + 17};
    EXPECT_EQ(store.klotAt(belowTheBox.x, belowTheBox.y), pieces.column[1]);
    EXPECT_TRUE(at(M::RightDown, belowTheBox));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_EQ(pieces.column[1]->above, nullptr) << "split";
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_FALSE(interaction.swallowsRightUp());
    EXPECT_FALSE(at(M::RightUp, belowTheBox));
}

// During a preview or a carry, splitting what the interaction holds would destroy the body
// on the drag joint or strand the preview's candidates in a piece with its own body.
TEST_F(MouseInteractionTest, RightPressNeverSplitsTheAssemblyThatIsHeldOrTargeted) {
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
        releaseBodies(pieces.dragged, bodies);
        releaseBodies(pieces.target, bodies);
        bodies.destroyAll(physics);
        linkAbove(pieces.dragged, store.add(Klot::create(300, 282, 4)));
        linkBelow(pieces.target, store.add(Klot::create(300, 343, 4)));
        std::vector<Klot*> column = addColumn(3, 1200, 300);
        store.createMissingBodies();
        if (c.carry) {
            // Carries the upper two of the column, which could still be split.
            ASSERT_TRUE(at(M::RightDown, {1205, 325}));
            ASSERT_EQ(interaction.mode(), Mode::Carry);
        } else {
            at(M::LeftDown, ON_DRAGGED);
            at(M::Move, {ON_DRAGGED.x, ON_DRAGGED.y + 1});
            ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
        }
        runPasses(2);
        const InteractionMode mode = interaction.mode();
        b2MouseJoint* joint = physics.mouseJoint;
        ASSERT_NE(joint, nullptr);
        const size_t sounds = headless.soundsPlayed.size();

        EXPECT_TRUE(at(M::RightDown, c.press));
        EXPECT_EQ(interaction.mode(), mode);
        EXPECT_EQ(physics.mouseJoint, joint);
        EXPECT_EQ(headless.soundsPlayed.size(), sounds) << "nothing split";
        EXPECT_NE(pieces.dragged->above, nullptr);
        EXPECT_NE(pieces.target->below, nullptr);
        EXPECT_EQ(column[0]->below, column[1]);
        EXPECT_TRUE(linksSymmetric());

        // The grabbed assembly still ends as it should.
        at(c.carry ? M::RightUp : M::LeftUp, c.press);
        EXPECT_EQ(interaction.mode(), Mode::Idle);
        if (!c.carry) {
            EXPECT_EQ(pieces.dragged->below, pieces.target);
        }
    }
}

// Reset and Load replace the scene in the middle of any interaction; nothing may point at the
// deleted klots or keep a joint afterwards, and the next events must find a calm store.
TEST_F(MouseInteractionTest, ReplacingTheSceneEndsEveryInteraction) {
    for (From from : {From::Drag, From::SnapPreview, From::Carry, From::CarryAfterLeftUp}) {
        SCOPED_TRACE(static_cast<int>(from));
        SetUp();
        reach(from);
        ASSERT_NE(interaction.mode(), Mode::Idle);
        scene.respawn();
        EXPECT_EQ(interaction.mode(), Mode::Idle);
        EXPECT_EQ(interaction.grabbed(), nullptr);
        EXPECT_EQ(interaction.snap().to, nullptr);
        EXPECT_EQ(interaction.snap().from, nullptr);
        EXPECT_EQ(physics.mouseJoint, nullptr);
        EXPECT_EQ(physics.world->GetJointCount(), 0);
        // The new scene lies where it is laid, in bodies of its own: none of the old is left.
        std::set<const b2Body*> own;
        for (const auto& k : store.klots) {
            own.insert(k->body);
        }
        EXPECT_EQ(own.count(nullptr), 0u);
        EXPECT_EQ(klotBodies(), static_cast<int>(own.size()));

        EXPECT_FALSE(at(M::Move, {310, 320}));
        EXPECT_FALSE(at(M::LeftUp, {310, 320}));
        runPasses(2);
        EXPECT_EQ(at(M::RightUp, {310, 320}),
                  from == From::Carry || from == From::CarryAfterLeftUp ? CONSUMED : PASSED_ON)
            << "the carry's own release is still swallowed";
        EXPECT_EQ(interaction.mode(), Mode::Idle);
    }
}

}  // namespace
