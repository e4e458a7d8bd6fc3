#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "tests/support/invariants.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <optional>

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
    if (interaction.held() != nullptr && rng.chance(50)) {
        const Klot* k = interaction.snap().to != nullptr && rng.chance(50) ? interaction.snap().to
                                                                           : interaction.held();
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

}  // namespace
