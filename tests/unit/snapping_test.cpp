#include "klots/snapping.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/mouse_interaction.h"
#include "klots/play_area.h"
#include "klots/sound_player.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/invariants.h"
#include "tests/support/scene.h"
#include "tests/unit/frame_pixels.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using M = PointerEvent;
using Mode = InteractionMode;

bool isAttachSound(int id) {
    return std::ranges::find(ATTACH_SOUNDS, id) != ATTACH_SOUNDS.end();
}
bool isDetachSound(int id) {
    return id == 108 || id == 112 || id == 113 || id == 114;
}

class Snapping : public ::testing::Test, protected TestScene {
protected:
    void SetUp() override { freshCore(1920, 1080); }
    void TearDown() override { EXPECT_TRUE(linksSymmetric()); }

    int klotBodies() const { return physics.world->GetBodyCount() - 4; }

    // A left press on the klot at `at` and a one-pixel move: the move runs the snap search
    // on the positions as they are, before any world step can shift them.
    void grabAndNudge(PixelPoint at) {
        mouseAt(M::Move, at.x, at.y);
        ASSERT_TRUE(mouseAt(M::LeftDown, at.x, at.y));
        mouseAt(M::Move, at.x, at.y + 1);
    }
};

TEST(SnapSide, TakesOnlyTheWindowOnAFreeSide) {
    struct Case {
        int32_t otherX, otherY;
        bool ownBelowSet, ownAboveSet, otherAboveSet, otherBelowSet;
        std::optional<Side> side;
    };
    const Case cases[] = {
        {105, 125, false, false, false, false, Side::Below},
        {108, 125, false, false, false, false, std::nullopt},  // 8 is not below 7.5
        {93, 125, false, false, false, false, Side::Below},
        {92, 125, false, false, false, false, std::nullopt},
        {100, 118, false, false, false, false, std::nullopt},  // 18 is not above 18
        {100, 133, false, false, false, false, std::nullopt},  // 33 is not below 33
        {100, 132, false, false, false, false, Side::Below},
        {100, 75, false, false, false, false, Side::Above},
        {100, 82, false, false, false, false, std::nullopt},
        {100, 67, false, false, false, false, std::nullopt},
        {100, 125, true, false, false, false, std::nullopt},  // own below taken
        {100, 75, false, true, false, false, std::nullopt},   // own above taken
        {100, 125, false, false, true, false, std::nullopt},  // the target's facing link taken
        {100, 75, false, false, false, true, std::nullopt},
        {100, 125, false, true, false, false, Side::Below},  // the other side does not matter
    };
    for (const Case& c : cases) {
        auto k = Klot::create(100, 100, 1);
        auto other = Klot::create(c.otherX, c.otherY, 1);
        auto neighbour = Klot::create(0, 0, 1);
        k->below = c.ownBelowSet ? neighbour.get() : nullptr;
        k->above = c.ownAboveSet ? neighbour.get() : nullptr;
        other->above = c.otherAboveSet ? neighbour.get() : nullptr;
        other->below = c.otherBelowSet ? neighbour.get() : nullptr;
        EXPECT_EQ(snapSideTo(k.get(), other.get()), c.side) << c.otherX << "," << c.otherY;
    }
}

TEST_F(Snapping, PreviewShowsTheDraggedKlot21PixelsFromTheTargetAndCommitJoinsOnTheGrid) {
    Klot* dragged = store.add(Klot::create(100, 100, 1));
    Klot* target = store.add(Klot::create(103, 125, 2));
    store.update();

    grabAndNudge({105, 108});
    ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
    EXPECT_EQ(interaction.snap().from, dragged);
    EXPECT_EQ(interaction.snap().to, target);
    EXPECT_EQ(interaction.snap().side, Side::Below);
    EXPECT_EQ(dragged->snapBelow, target);
    EXPECT_EQ(target->body->GetType(), b2_staticBody);

    // The preview holds while the world runs and the body follows the pointer.
    mouseAt(M::Move, 125, 109);
    runPasses(20);
    EXPECT_EQ(interaction.mode(), Mode::SnapPreview);
    EXPECT_EQ(dragged->drawPos, (PixelPoint{103, 104}));
    EXPECT_EQ(dragged->pos, (PixelPoint{100, 100}));
    EXPECT_GT(dragged->body->GetPosition().x, physics.toMetres({115, 0}).x);
    EXPECT_EQ(target->pos, (PixelPoint{103, 125}));

    EXPECT_TRUE(mouseAt(M::LeftUp, 125, 109));
    EXPECT_EQ(interaction.mode(), Mode::Idle);
    EXPECT_EQ(physics.mouseJoint, nullptr);
    EXPECT_EQ(dragged->pos, (PixelPoint{103, 107}));
    EXPECT_EQ(dragged->below, target);
    EXPECT_EQ(dragged->dragState, DragState::Normal);
    ASSERT_EQ(headless.soundsPlayed.size(), 1u);
    EXPECT_TRUE(isAttachSound(headless.soundsPlayed[0]));

    runPasses(30);
    store.update();
    EXPECT_EQ(klotBodies(), 1);
    EXPECT_EQ(dragged->body, target->body);
    EXPECT_EQ(dragged->body->GetType(), b2_dynamicBody);
    EXPECT_EQ(target->pos, (PixelPoint{103, 125})) << "the target keeps its place";
    EXPECT_EQ(dragged->pos, (PixelPoint{103, 107}));
}

// Drift after the preview began, with the target below or above.
TEST_F(Snapping, DriftCommitsTowardsTheTargetAndCancelsAway) {
    struct Case {
        const char* name;
        bool targetAbove;
        std::vector<PixelPoint> steps;
        InteractionMode after;
    };
    const Case cases[] = {
        {"8 down towards a target below", false, {{0, 4}, {0, 4}}, Mode::Idle},
        {"8 up from a target below", false, {{0, -4}, {0, -4}}, Mode::SnapPreview},
        {"10 up from a target below", false, {{0, -5}, {0, -5}}, Mode::Drag},
        {"23 sideways", false, {{12, 0}, {11, 0}}, Mode::Drag},
        {"22 sideways", false, {{11, 0}, {11, 0}}, Mode::SnapPreview},
        {"8 up towards a target above", true, {{0, -4}, {0, -4}}, Mode::Idle},
        {"8 down from a target above", true, {{0, 4}, {0, 4}}, Mode::SnapPreview},
        {"10 down from a target above", true, {{0, 5}, {0, 5}}, Mode::Drag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshCore(1920, 1080);
        Klot* dragged = store.add(Klot::create(300, 300, 1));
        Klot* target = store.add(Klot::create(300, c.targetAbove ? 275 : 325, 2));
        store.update();
        PixelPoint at{305, 308};
        grabAndNudge(at);
        at.y += 1;
        ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
        ASSERT_EQ(interaction.snap().side, c.targetAbove ? Side::Above : Side::Below);
        for (PixelPoint step : c.steps) {
            runPasses(2);
            at = {at.x + step.x, at.y + step.y};
            EXPECT_FALSE(mouseAt(M::Move, at.x, at.y));
        }
        runPasses(2);
        EXPECT_EQ(interaction.mode(), c.after);
        const bool committed = c.after == Mode::Idle;
        EXPECT_EQ(headless.soundsPlayed.size(), committed ? 1u : 0u);
        EXPECT_EQ(dragged->below == target || dragged->above == target, committed);
        if (c.after == Mode::Drag) {
            EXPECT_EQ(interaction.snap().to, nullptr);
            EXPECT_EQ(target->body->GetType(), b2_dynamicBody);
            EXPECT_FALSE(dragged->isPinnedToPreview());
            EXPECT_NE(physics.mouseJoint, nullptr) << "the drag goes on";
            EXPECT_EQ(dragged->drawPos, dragged->pos) << "drawn at its body again";
        }
        if (committed) {
            EXPECT_EQ(physics.mouseJoint, nullptr);
            EXPECT_EQ(target->pos, (PixelPoint{300, c.targetAbove ? 275 : 325}));
            EXPECT_EQ(klotBodies(), 1);
            // The button is still down but the drag is over: its release is not ours.
            EXPECT_FALSE(mouseAt(M::LeftUp, at.x, at.y));
            EXPECT_EQ(headless.soundsPlayed.size(), 1u);
        } else {
            EXPECT_TRUE(mouseAt(M::LeftUp, at.x, at.y));
        }
        EXPECT_TRUE(linksSymmetric());
    }
}

TEST_F(Snapping, KlotBetweenTheArmsOfAUIsLinkedOnBothSides) {
    // A U open to the left: a top row and a bottom row joined by a column on the right, with
    // a gap of 54 pixels between the rows, wide enough for a klot without touching them.
    std::vector<Klot*> top = addRow(3, 100, 100);
    std::vector<Klot*> side = addColumn(2, 130, 118);
    std::vector<Klot*> bottom = addRow(3, 100, 154);
    linkBelow(top[2], side[0]);
    linkBelow(side[1], bottom[2]);
    Klot* dragged = store.add(Klot::create(100, 127, 3));
    store.update();
    ASSERT_EQ(klotBodies(), 2);

    grabAndNudge({105, 135});
    ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
    EXPECT_EQ(dragged->snapAbove, top[0]);
    EXPECT_EQ(dragged->snapBelow, bottom[0]);

    runPasses(5);
    EXPECT_TRUE(mouseAt(M::LeftUp, 105, 136));
    EXPECT_EQ(dragged->above, top[0]);
    EXPECT_EQ(dragged->below, bottom[0]);
    EXPECT_EQ(dragged->snapAbove, nullptr);
    EXPECT_EQ(dragged->snapBelow, nullptr);
    EXPECT_EQ(headless.soundsPlayed.size(), 1u);
    runPasses(3);
    EXPECT_EQ(klotBodies(), 1);
}

// The target's top-left klot already has a klot below it, exactly where the dragged row's
// left klot would hang; only the free klot beside it may be linked.
TEST_F(Snapping, CandidateWhoseFacingLinkIsTakenIsSkipped) {
    std::vector<Klot*> target = addRow(2, 100, 100);
    Klot* hanging = store.add(Klot::create(100, 118, 2));
    linkBelow(target[0], hanging);
    std::vector<Klot*> dragged = addRow(2, 100, 127, 3);
    store.update();

    grabAndNudge({120, 140});
    ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
    EXPECT_EQ(interaction.snap().to, target[1]);
    EXPECT_EQ(dragged[0]->snapAbove, nullptr);
    EXPECT_EQ(dragged[1]->snapAbove, target[1]);

    EXPECT_TRUE(mouseAt(M::LeftUp, 120, 141));
    EXPECT_EQ(target[0]->below, hanging);
    EXPECT_EQ(hanging->above, target[0]);
    EXPECT_EQ(dragged[0]->above, nullptr);
    EXPECT_EQ(dragged[1]->above, target[1]);
}

TEST_F(Snapping, NoTargetClearsEveryCandidateOfTheDraggedAssembly) {
    std::vector<Klot*> row = addRow(3, 300, 300);
    Klot* stale = store.add(Klot::create(900, 900, 2));
    for (Klot* k : row) {
        k->snapAbove = stale;
        k->snapBelow = stale;
    }
    store.update();
    grabAndNudge({305, 308});
    EXPECT_EQ(interaction.mode(), Mode::Drag);
    for (Klot* k : row) {
        EXPECT_EQ(k->snapAbove, nullptr);
        EXPECT_EQ(k->snapBelow, nullptr);
    }
    EXPECT_EQ(stale->body->GetType(), b2_dynamicBody);
    mouseAt(M::LeftUp, 305, 309);
}

TEST_F(Snapping, SplitCutsEveryLinkOnTheFarSideOfTheRowOnly) {
    // Two columns of three, the middle klots joined: splitting the middle row from below
    // leaves the top two rows together and the bottom row as its own assembly.
    std::vector<Klot*> grid = addGrid(2, 3, 200, 200);
    store.update();
    ASSERT_EQ(klotBodies(), 1);
    detachBelow(store, grid[2]);
    EXPECT_EQ(klotBodies(), 0);
    store.createMissingBodies();
    EXPECT_EQ(klotBodies(), 2);
    EXPECT_EQ(grid[0]->body, grid[3]->body);
    EXPECT_EQ(grid[4]->body, grid[5]->body);
    EXPECT_NE(grid[0]->body, grid[4]->body);
    EXPECT_EQ(grid[2]->below, nullptr);
    EXPECT_EQ(grid[3]->below, nullptr);
    EXPECT_EQ(grid[4]->above, nullptr);
    EXPECT_EQ(grid[5]->above, nullptr);
    EXPECT_EQ(grid[0]->below, grid[2]) << "the other side stays";
    EXPECT_EQ(grid[4]->right, grid[5]);

    detachAbove(store, grid[2]);
    EXPECT_EQ(grid[0]->below, nullptr);
    EXPECT_EQ(grid[3]->above, nullptr);
    EXPECT_EQ(grid[2]->right, grid[3]);
    EXPECT_EQ(headless.soundsPlayed.size(), 2u);
    EXPECT_TRUE(
        std::all_of(headless.soundsPlayed.begin(), headless.soundsPlayed.end(), isDetachSound));
}

}  // namespace

namespace {

struct Arrival {
    const char* name;
    bool gravity;
    // A klot of its own beside the target, on the grid, boxes overlapping.
    bool neighbour;
    // The way never pushes the target.
    bool untouched;
    // The pointer's way from the dragged klot's middle, one point a pass.
    std::vector<PixelPoint> way;
};

class JoinKeepsTheTarget : public testing::TestWithParam<Arrival>, protected TestScene {};

// However the dragged klot comes, pushing the target on its way or not, the joined target
// stays where it was shown when the preview began, to the pixel.
TEST_P(JoinKeepsTheTarget, ToThePixel) {
    const Arrival& a = GetParam();
    freshCore(1920, 1080, 40);
    scene.setGravity(a.gravity);
    Klot* dragged = store.add(Klot::create(600, 400, BASIC_RED));
    Klot* target = store.add(Klot::create(900, 600, 11233549));
    if (a.neighbour) {
        store.add(Klot::create(900 + GRID_X, 600, 15922162));
    }
    ASSERT_TRUE(settle());
    const PixelPoint before = target->pos;
    PixelPoint at{dragged->pos.x + 7, dragged->pos.y + 9};
    mouseAt(M::Move, at.x, at.y);
    ASSERT_TRUE(mouseAt(M::LeftDown, at.x, at.y));
    // A few passes at each point, with a move for each, as a hand holding still gives.
    for (const PixelPoint step : a.way) {
        for (int pass = 0; pass < 20 && interaction.mode() == Mode::Drag; ++pass) {
            at = {target->pos.x + step.x, target->pos.y + step.y};
            mouseAt(M::Move, at.x, at.y);
            scene.runPass(1.0f / 60.0f);
        }
    }
    ASSERT_EQ(interaction.mode(), Mode::SnapPreview);
    const PixelPoint shown = target->drawPos;
    scene.runPass(1.0f / 60.0f);
    mouseAt(M::LeftUp, at.x, at.y);
    ASSERT_EQ(dragged->below, target) << "joined";
    ASSERT_TRUE(settle());
    EXPECT_EQ(target->pos, shown);
    EXPECT_EQ(dragged->pos, (PixelPoint{shown.x, shown.y - GRID_Y}));
    if (a.untouched) {
        EXPECT_EQ(shown, before) << "nothing pushed it before the preview";
    }
}

// Pointer points relative to the target's face corner; the dragged klot's face corner follows
// 7 left and 9 up of the pointer, so (7, -16) holds it 25 pixels above the target.
const std::vector<PixelPoint> FROM_ABOVE = {{-200, -150}, {-100, -80}, {0, -60}, {7, -16}};
const std::vector<PixelPoint> PUSHING_FROM_THE_SIDE = {{-200, 9}, {-100, 9}, {-5, 9}, {-5, -30},
                                                       {-5, 9},   {-5, -5},  {7, -16}};
const std::vector<PixelPoint> PUSHING_DOWN_ON_IT = {
    {-100, -100}, {7, -60}, {7, 0}, {7, 0}, {7, -16}};

INSTANTIATE_TEST_SUITE_P(
    Arrivals, JoinKeepsTheTarget,
    testing::Values(
        Arrival{"fromAboveWithoutGravity", false, false, true, FROM_ABOVE},
        Arrival{"fromAboveWithGravity", true, false, true, FROM_ABOVE},
        Arrival{"besideANeighbourWithoutGravity", false, true, true, FROM_ABOVE},
        Arrival{"besideANeighbourWithGravity", true, true, true, FROM_ABOVE},
        Arrival{"pushingFromTheSideWithoutGravity", false, false, false, PUSHING_FROM_THE_SIDE},
        Arrival{"pushingFromTheSideWithGravity", true, false, false, PUSHING_FROM_THE_SIDE},
        Arrival{"pushingDownOnItWithGravity", true, false, true, PUSHING_DOWN_ON_IT}),
    [](const auto& info) { return std::string(info.param.name); });

// A row of klots on the grid: the leftmost one's face corner and how many.
struct GridRow {
    int32_t count;
    PixelPoint at;
};

// The pointer moves in equal steps to `to`, the world running this many passes after each.
struct Stroke {
    PixelPoint to;
    int moves;
    int passesPerMove;
};

struct Approach {
    const char* name;
    bool gravity;
    GridRow dragged;
    GridRow target;
    PixelPoint press;
    std::vector<Stroke> way;
};

class HandApproaches : public testing::TestWithParam<Approach>, protected TestScene {};

// However the hand comes, quick or slow, from above, the side, below or on a diagonal,
// overshooting and coming back, and whether the join is made by a pull or by the release: the
// target never moves, the release joins on the grid as the preview showed, and with the
// button up nothing stays lifted, pinned or unshown.
TEST_P(HandApproaches, JoinWhereThePreviewShowsAndNeverPushTheTarget) {
    const Approach& a = GetParam();
    freshCore(1920, 1080, 40);
    scene.setGravity(a.gravity);
    const std::vector<Klot*> dragged = addRow(a.dragged.count, a.dragged.at.x, a.dragged.at.y);
    const std::vector<Klot*> target =
        addRow(a.target.count, a.target.at.x, a.target.at.y, 11233549);
    ASSERT_TRUE(settle());
    std::vector<PixelPoint> targetAt;
    for (const Klot* k : target) {
        targetAt.push_back(k->pos);
    }
    const auto targetMoved = [&] {
        for (size_t i = 0; i < target.size(); ++i) {
            if (target[i]->pos != targetAt[i] || target[i]->drawPos != targetAt[i]) {
                return true;
            }
        }
        return false;
    };
    PixelPoint at = a.press;
    mouseAt(M::Move, at.x, at.y);
    ASSERT_TRUE(mouseAt(M::LeftDown, at.x, at.y));
    bool shown = false;
    for (const Stroke& stroke : a.way) {
        const PixelPoint from = at;
        for (int move = 1; move <= stroke.moves; ++move) {
            at = {from.x + (stroke.to.x - from.x) * move / stroke.moves,
                  from.y + (stroke.to.y - from.y) * move / stroke.moves};
            mouseAt(M::Move, at.x, at.y);
            for (int pass = 0; pass < stroke.passesPerMove; ++pass) {
                scene.runPass(1.0f / 60.0f);
                ASSERT_FALSE(targetMoved()) << "pushed, the pointer at " << at.x << "," << at.y;
            }
            shown = shown || interaction.mode() == Mode::SnapPreview;
        }
    }
    ASSERT_TRUE(shown) << "no preview on the way";
    const bool pulled = interaction.mode() == Mode::Idle;
    const PixelPoint preview = dragged[0]->drawPos;
    mouseAt(M::LeftUp, at.x, at.y);
    ASSERT_TRUE(assemblySetOf(target[0]).contains(dragged[0])) << "not joined";
    ASSERT_TRUE(settle());
    EXPECT_FALSE(targetMoved());
    EXPECT_EQ((dragged[0]->pos.x - a.target.at.x) % GRID_X, 0) << "off the grid";
    EXPECT_EQ(std::abs(dragged[0]->pos.y - a.target.at.y), GRID_Y) << "off the grid";
    if (!pulled) {
        EXPECT_EQ(dragged[0]->pos.x, preview.x) << "joined elsewhere than shown";
    }
    EXPECT_EQ(buttonsUpFaults(store, interaction, physics), "");
    EXPECT_TRUE(dragged[0]->hasBody());
    const std::vector<uint8_t> drawn = frameBytes(overlay());
    show();
    EXPECT_TRUE(frameBytes(overlay()) == drawn) << "the frame does not show the joined klots";
}

// The diagonal: a klot at (600, 400) pulled in 30 steps of about (10, 6) to just above
// one at (900, 600), held still, nudged and let go.
const Stroke DIAGONAL = {{907, 584}, 30, 1};
const Stroke HOLD_ABOVE = {{907, 584}, 1, 30};
const Stroke NUDGE_ABOVE = {{907, 585}, 1, 5};
const GridRow LONE_AT_600_400 = {1, {600, 400}};
const GridRow LONE_AT_900_600 = {1, {900, 600}};
const PixelPoint ON_600_400 = {607, 409};

INSTANTIATE_TEST_SUITE_P(
    Ways, HandApproaches,
    testing::Values(
        Approach{"diagonalQuick",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {{{907, 584}, 30, 0}, HOLD_ABOVE, NUDGE_ABOVE}},
        Approach{"diagonal",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {DIAGONAL, HOLD_ABOVE, NUDGE_ABOVE}},
        Approach{"diagonalWithGravity",
                 true,
                 {1, {600, 1022 - FLOOR_LIFT}},
                 {1, {900, 1022 - FLOOR_LIFT}},
                 {607, 1031 - FLOOR_LIFT},
                 {{{750, 850 - FLOOR_LIFT}, 10, 1},
                  {{907, 1006 - FLOOR_LIFT}, 30, 1},
                  {{907, 1006 - FLOOR_LIFT}, 1, 30},
                  {{907, 1007 - FLOOR_LIFT}, 1, 5}}},
        Approach{"diagonalSlow",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {{{907, 584}, 30, 4}, NUDGE_ABOVE}},
        Approach{"fromTheSideAtThePreviewsHeight",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {{{600, 584}, 10, 2}, {{907, 584}, 30, 1}, HOLD_ABOVE, NUDGE_ABOVE}},
        Approach{
            "fromTheSideWithTheBoxesOverlapping",
            false,
            LONE_AT_600_400,
            LONE_AT_900_600,
            ON_600_400,
            {{{600, 589}, 10, 2}, {{907, 589}, 30, 1}, {{907, 589}, 1, 30}, {{907, 588}, 1, 5}}},
        Approach{"fromBelow",
                 false,
                 {1, {950, 800}},
                 LONE_AT_900_600,
                 {957, 809},
                 {{{907, 634}, 20, 1}, {{907, 634}, 1, 30}, {{907, 633}, 1, 5}}},
        Approach{"overshootingSidewaysAndBack",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {{{950, 588}, 30, 1}, {{950, 588}, 1, 30}, HOLD_ABOVE, NUDGE_ABOVE}},
        Approach{"overshootingThroughAndBackUp",
                 false,
                 LONE_AT_600_400,
                 LONE_AT_900_600,
                 ON_600_400,
                 {{{907, 640}, 10, 0},
                  {{907, 640}, 1, 40},
                  {{907, 584}, 10, 3},
                  HOLD_ABOVE,
                  NUDGE_ABOVE}},
        // Two rows, the red one lowered in steps onto the blue one after the preview shows:
        // the pull joins them while the button is still down.
        Approach{"rowsJoinedByThePull",
                 false,
                 {3, {200, 300}},
                 {3, {500, 300}},
                 {230, 308},
                 {{{560, 220}, 20, 1},
                  {{560, 282}, 10, 3},
                  {{560, 282}, 1, 60},
                  {{560, 283}, 1, 24},
                  {{560, 287}, 1, 24},
                  {{560, 290}, 1, 24},
                  {{560, 295}, 1, 24}}},
        Approach{"rowsJoinedByTheReleaseWithGravity",
                 true,
                 {3, {200, 1022 - FLOOR_LIFT}},
                 {3, {500, 1022 - FLOOR_LIFT}},
                 {230, 1031 - FLOOR_LIFT},
                 {{{400, 900 - FLOOR_LIFT}, 10, 1},
                  {{560, 990 - FLOOR_LIFT}, 20, 1},
                  {{560, 1004 - FLOOR_LIFT}, 10, 3},
                  {{560, 1004 - FLOOR_LIFT}, 1, 60},
                  {{560, 1005 - FLOOR_LIFT}, 1, 24}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
