#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "klots/spawning.h"
#include "persist/save_file.h"
#include "physics/physics_world.h"
#include "tests/support/invariants.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

namespace {

using Mode = InteractionMode;

// The test's own generator, so that the product's random sequence is drawn only by the
// product.
struct Xorshift {
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
    int32_t between(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }
    bool chance(int32_t percent) { return below(100) < percent; }
};

PixelPoint near(Xorshift& rng, const Klot* k) {
    return {k->pos.x + rng.between(-8, 20), k->pos.y + rng.between(-8, 22)};
}

// Mostly small moves and points on or beside klots; while something is held, often on the
// held assembly, its snap target or their neighbours, where presses do the most harm.
PixelPoint randomCursor(Xorshift& rng, const KlotStore& store,
                        const MouseInteraction& interaction) {
    const PixelPoint last = interaction.lastCursor();
    if (rng.chance(50)) {
        return {last.x + rng.between(-12, 12), last.y + rng.between(-12, 12)};
    }
    if (interaction.grabbed() != nullptr && rng.chance(50)) {
        const Klot* k = interaction.snap().to != nullptr && rng.chance(50) ? interaction.snap().to
                                                                           : interaction.grabbed();
        for (int hops = rng.below(3); hops > 0; --hops) {
            const Klot* next[] = {k->left, k->right, k->above, k->below};
            if (const Klot* n = next[rng.below(4)]) {
                k = n;
            }
        }
        return near(rng, k);
    }
    if (rng.chance(75) && !store.klots.empty()) {
        const auto count = static_cast<int32_t>(store.klots.size());
        return near(rng, store.klots[static_cast<size_t>(rng.below(count))].get());
    }
    return {rng.between(-20, 1940), rng.between(-20, 1100)};
}

// Nothing stands for the wheel and the middle button, which the shell passes on without
// asking the core.
std::optional<PointerEvent> randomEvent(Xorshift& rng, InteractionMode mode) {
    // Right presses during a preview are rare by hand but reach the most state.
    if (mode == Mode::SnapPreview && rng.chance(15)) {
        return PointerEvent::RightDown;
    }
    struct Weighted {
        std::optional<PointerEvent> event;
        int weight;
    };
    constexpr Weighted WEIGHTED_EVENTS[] = {
        {PointerEvent::Move, 50},   {PointerEvent::LeftDown, 11},
        {PointerEvent::LeftUp, 11}, {PointerEvent::RightDown, 9},
        {PointerEvent::RightUp, 9}, {std::nullopt, 2},
        {std::nullopt, 1},          {std::nullopt, 1},
    };
    int roll = rng.below(94);
    for (const Weighted& w : WEIGHTED_EVENTS) {
        if (roll < w.weight) {
            return w.event;
        }
        roll -= w.weight;
    }
    return PointerEvent::Move;
}

class InteractionRandom : public ::testing::Test, protected TestScene {
protected:
    // The first-start scene plus a few columns and grids, or, for a scene full of splits and
    // snaps, only columns and grids crowded into a small area.
    void buildScene(Xorshift& rng, bool stacked) {
        if (!stacked) {
            spawn(store);
        }
        const int32_t width = stacked ? 500 : 1750;
        const int32_t height = stacked ? 400 : 850;
        for (int i = 0; i < (stacked ? 30 : 12); ++i) {
            addColumn(rng.between(2, 4), rng.between(50, 50 + width), rng.between(50, 50 + height));
        }
        for (int i = 0; i < (stacked ? 6 : 2); ++i) {
            addGrid(rng.between(2, 3), rng.between(2, 3), rng.between(50, 50 + width),
                    rng.between(50, 50 + height));
        }
    }
};

TEST_F(InteractionRandom, LongEventSequencesKeepEveryInvariant) {
    constexpr int SEQUENCES = 4;
    constexpr int EVENTS = 600;
    int previews = 0;
    int commits = 0;
    int carries = 0;
    for (uint32_t seed = 1; seed <= SEQUENCES; ++seed) {
        Xorshift rng{0x9E3779B9u * seed};
        const bool stacked = seed % 2 == 0;
        freshCore(1920, 1080, 40);
        buildScene(rng, stacked);
        runPasses(3);
        for (int event = 0; event < EVENTS; ++event) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", event " << event);
            if (rng.chance(1)) {
                // As Reset and Load empty the store.
                interaction.forget();
                store.clear();
                buildScene(rng, stacked);
            } else if (rng.chance(1)) {
                physics.toggleGravity();
            } else {
                const InteractionMode before = interaction.mode();
                const std::optional<PointerEvent> pointerEvent =
                    randomEvent(rng, interaction.mode());
                const PixelPoint point = randomCursor(rng, store, interaction);
                if (pointerEvent) {
                    scene.onPointer(*pointerEvent, point);
                }
                previews += before != Mode::SnapPreview && interaction.mode() == Mode::SnapPreview;
                commits += before == Mode::SnapPreview && interaction.mode() == Mode::Idle;
                carries += before != Mode::Carry && interaction.mode() == Mode::Carry;
            }
            ASSERT_EQ(invariantFaults(store, interaction, physics), "");
            if (rng.chance(45)) {
                runPasses(rng.between(1, 2));
                ASSERT_EQ(invariantFaults(store, interaction, physics), "")
                    << "after the world ran";
            }
        }
    }
    // The sequences must reach the states they are meant to exercise.
    EXPECT_GT(previews, 20);
    EXPECT_GT(commits, 10);
    EXPECT_GT(carries, 20);
}

// The system may lose a press or a release, or hand one over twice; the buttons as the events
// that arrived tell it are what the scene must follow.
TEST_F(InteractionRandom, EveryButtonUpLeavesNothingHeldWhateverEventsWentMissing) {
    constexpr int SEQUENCES = 6;
    constexpr int EVENTS = 500;
    int checks = 0;
    int carriedBeforeAFinalRelease = 0;
    for (uint32_t seed = 1; seed <= SEQUENCES; ++seed) {
        Xorshift rng{0x2545F491u * seed};
        freshCore(1920, 1080, 40);
        buildScene(rng, seed % 2 == 0);
        runPasses(3);
        bool pressed[2] = {false, false};
        for (int event = 0; event < EVENTS; ++event) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", event " << event);
            const PixelPoint point = randomCursor(rng, store, interaction);
            if (rng.chance(50)) {
                scene.onPointer(PointerEvent::Move, point);
            } else {
                const int button = rng.below(2);
                // Mostly the opposite of the button's state; sometimes the same again.
                const bool down = pressed[button] != rng.chance(85);
                const PointerEvent e =
                    button == 0 ? (down ? PointerEvent::LeftDown : PointerEvent::LeftUp)
                                : (down ? PointerEvent::RightDown : PointerEvent::RightUp);
                bool anyCarried = false;
                for (const auto& k : store.klots) {
                    anyCarried = anyCarried || k->dragState == DragState::Carried;
                }
                scene.onPointer(e, point);
                pressed[button] = down;
                if (!down && !pressed[0] && !pressed[1]) {
                    // A cancelled preview's klots are shown at their body's place from the
                    // next pass on.
                    runPasses(1);
                    ASSERT_EQ(buttonsUpFaults(store, interaction, physics), "");
                    ++checks;
                    carriedBeforeAFinalRelease += anyCarried;
                }
            }
            if (rng.chance(40)) {
                runPasses(1);
            }
        }
    }
    EXPECT_GT(checks, 300);
    EXPECT_GT(carriedBeforeAFinalRelease, 30);
}

// A pass of the main loop at 60 Hz until the scene needs none; the passes it took.
int passesToRest(Scene& scene, int bound) {
    for (int pass = 0; pass < bound; ++pass) {
        if (!scene.needsPass()) {
            return pass;
        }
        scene.runPass(1.0f / 60.0f);
    }
    return bound;
}

// A klot's face middle, where a press takes it.
PixelPoint middleOf(const Klot* k) {
    return {k->pos.x + GRID_X / 2, k->pos.y + GRID_Y / 2};
}

// Splits, carries, throws, drops, joins, a Load and a Reset, with gravity on or off: each
// time the scene comes to rest within a few seconds, so the program goes back to waiting.
TEST_F(InteractionRandom, EveryActionIsFollowedByRest) {
    constexpr int ACTIONS = 30;
    constexpr int REST_BOUND = 600;
    int worst = 0;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        Xorshift rng{0x6A09E667u * seed};
        freshCore(1920, 1080, 40);
        scene.respawn();
        scene.setGravity(seed % 2 == 0);
        for (int action = 0; action < ACTIONS; ++action) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", action " << action);
            const auto count = static_cast<int32_t>(store.klots.size());
            const Klot* k = store.klots[static_cast<size_t>(rng.below(count))].get();
            const PixelPoint at = middleOf(k);
            const PixelPoint to{at.x + rng.between(-300, 300), at.y + rng.between(-300, 100)};
            const int kind = rng.below(8);
            const bool right = kind < 3;
            const PointerEvent down = right ? PointerEvent::RightDown : PointerEvent::LeftDown;
            const PointerEvent up = right ? PointerEvent::RightUp : PointerEvent::LeftUp;
            if (kind == 6) {
                scene.replaceWith(
                    readSaveFile(formatSaveFile(sceneDataOf(store, physics, renderer))));
            } else if (kind == 7) {
                scene.respawn();
            } else {
                scene.onPointer(PointerEvent::Move, at);
                scene.onPointer(down, at);
                // A split without a move (kind 0), a carry or drag to a place, or a throw: let
                // go while still moving fast.
                const int steps = kind == 0 ? 0 : rng.between(2, 20);
                for (int step = 1; step <= steps; ++step) {
                    scene.onPointer(PointerEvent::Move, {at.x + (to.x - at.x) * step / steps,
                                                         at.y + (to.y - at.y) * step / steps});
                    scene.runPass(1.0f / 60.0f);
                }
                scene.onPointer(up, steps == 0 ? at : to);
            }
            const int passes = passesToRest(scene, REST_BOUND);
            worst = std::max(worst, passes);
            ASSERT_LT(passes, REST_BOUND) << "still moving after action " << kind;
        }
    }
    std::printf("the slowest action came to rest in %d passes\n", worst);
}

// A long storm of random presses, moves and releases at a hand's pace, the world running in
// between, ended by every button's release: whatever it threw, pushed or left, with gravity on
// or off, the scene comes to rest within 5 seconds of that last input.
TEST_F(InteractionRandom, EveryStormEndsAtRestWithinFiveSeconds) {
    constexpr int SEEDS = 8;
    constexpr int EVENTS = 2000;
    constexpr int FIVE_SECONDS = 300;
    int worst = 0;
    for (uint32_t seed = 1; seed <= SEEDS; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Xorshift rng{0x3C6EF372u * seed};
        freshCore(1920, 1080, 40);
        scene.respawn();
        scene.setGravity(seed % 2 == 0);
        for (int event = 0; event < EVENTS; ++event) {
            const std::optional<PointerEvent> pointerEvent = randomEvent(rng, interaction.mode());
            const PixelPoint point = randomCursor(rng, store, interaction);
            if (pointerEvent) {
                scene.onPointer(*pointerEvent, point);
            }
            runPasses(rng.below(3));
        }
        scene.onPointer(PointerEvent::LeftUp, interaction.lastCursor());
        scene.onPointer(PointerEvent::RightUp, interaction.lastCursor());
        const int passes = passesToRest(scene, FIVE_SECONDS);
        worst = std::max(worst, passes);
        EXPECT_LT(passes, FIVE_SECONDS) << (scene.gravityOn() ? "gravity on" : "gravity off");
    }
    std::printf("the slowest storm came to rest in %d passes\n", worst);
}

}  // namespace
