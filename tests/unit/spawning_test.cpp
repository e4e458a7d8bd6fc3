#include "klots/spawning.h"
#include "klots/classic_random.h"
#include "klots/klot_store.h"
#include "klots/palettes.h"
#include "klots/sound_player.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

// FNV-1a over every klot's position and colour, in store order.
uint64_t sceneHash(const KlotStore& store) {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](int64_t v) {
        // Each value goes in whole rather than byte by byte, and a negative coordinate is
        // sign-extended first. Swapping x, y and colour, or reordering the klots, changes the
        // result.
        hash ^= static_cast<uint64_t>(v);
        hash *= 1099511628211ull;
    };
    for (const auto& k : store.klots) {
        mix(k->pos.x);
        mix(k->pos.y);
        mix(k->color);
    }
    return hash;
}

TEST(ClassicRandom, FollowsTheRuntimeRecurrenceFromOne) {
    ClassicRandom random;
    // These are the values the Windows C runtime's rand() gives from seed 1.
    EXPECT_EQ(random.next(), 41);
    EXPECT_EQ(random.next(), 18467);
    EXPECT_EQ(random.next(), 6334);
}

class Spawn : public testing::Test, protected TestScene {};
class Sounds : public testing::Test, protected TestScene {};

TEST_F(Spawn, MakesOneHundredLinkedRowsOfOneColour) {
    spawn(store);
    const std::set<uint32_t> colours = {WHITE, BASIC_RED, BASIC_YELLOW, BASIC_GREEN, BASIC_BLUE};
    int rows = 0;
    // No increment here: the body advances i by the length of the row it has walked. A row of four
    // at i = 10 is checked against slots 11 to 13, and the next row starts at 14.
    for (size_t i = 0; i < store.klots.size();) {
        const Klot* first = store.klots[i].get();
        ++rows;
        EXPECT_EQ(first->right, nullptr);
        EXPECT_GE(first->pos.x, 0);
        EXPECT_LT(first->pos.x, 1000);
        EXPECT_GE(first->pos.y, 0);
        EXPECT_LT(first->pos.y, 768);
        EXPECT_TRUE(colours.count(first->color));
        size_t length = 1;
        for (const Klot* k = first; k->left != nullptr; k = k->left, ++length) {
            ASSERT_EQ(k->left, store.klots[i + length].get()) << "rows lie right to left";
            EXPECT_EQ(k->left->pos, (PixelPoint{k->pos.x - GRID_X, k->pos.y}));
            EXPECT_EQ(k->left->drawPos, k->left->pos);
            EXPECT_EQ(k->left->color, first->color);
        }
        EXPECT_TRUE(length == 1 || length == 2 || length == 4) << length;
        i += length;
    }
    EXPECT_EQ(rows, 100);
    EXPECT_TRUE(linksSymmetric());
    EXPECT_FALSE(store.klots.front()->hasBody());
}

// The first start of every build spawns this scene; the same value under Wine proves the
// Windows program starts with it too.
TEST_F(Spawn, FirstStartSceneIsTheSameOnEveryBuild) {
    spawn(store);
    const size_t count = store.klots.size();
    const uint64_t hash = sceneHash(store);
    EXPECT_EQ(count, 261u);
    EXPECT_EQ(hash, 15381940757306715691u);

    // Clearing must not restart the random sequence, or the second spawn would repeat the first.
    store.clear();
    spawn(store);
    EXPECT_NE(sceneHash(store), hash) << "a Reset in the same run gives another scene";
}

TEST_F(Spawn, FirstStartSceneSettlesTheSameOnEveryBuild) {
    freshCore(1920, 1080, 40);
    spawn(store);
    physics.setGravity(GRAVITY_ON);
    for (int pass = 0; pass < 60; ++pass) {
        store.update();
        physics.step(1.0f / 30.0f);
    }
    store.update();
    // Changed when the floor was lifted above the taskbar by FLOOR_LIFT (every row at rest
    // stands that much higher), and when the world's position iterations went from 3 to 10.
    EXPECT_EQ(sceneHash(store), 14961619017137025866u);
}

TEST_F(Sounds, AttachAndDetachDrawOneSoundEach) {
    // The attach sounds must come first, because the last two expectations rely on the first two
    // draws of the sequence.
    for (int i = 0; i < 8; ++i) {
        store.playAttachSound();
    }
    for (int i = 0; i < 8; ++i) {
        store.playDetachSound();
    }
    const std::set<int> attach(ATTACH_SOUNDS.begin(), ATTACH_SOUNDS.end());
    const std::set<int> detach(DETACH_SOUNDS.begin(), DETACH_SOUNDS.end());
    ASSERT_EQ(headless.soundsPlayed.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_TRUE(attach.count(headless.soundsPlayed[i]));
        EXPECT_TRUE(detach.count(headless.soundsPlayed[i + 8]));
    }
    // The draws 41 % 4 = 1, 18467 % 4 = 3 pick the second and fourth attach sounds.
    EXPECT_EQ(headless.soundsPlayed[0], ATTACH_SOUND_2);
    EXPECT_EQ(headless.soundsPlayed[1], ATTACH_SOUND_4);
}

}  // namespace
