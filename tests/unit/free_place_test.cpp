#include "klots/free_place.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/play_area.h"
#include "persist/save_file.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

// The first pair of klots of different assemblies whose faces overlap by 4 pixels or more
// across and down, if any: less is what klots pressed together at rest may show.
std::string deepOverlap(const KlotStore& store) {
    std::unordered_map<const Klot*, size_t> assembly;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        if (!assembly.count(store.klots[i].get())) {
            for (const Klot* k : assemblyOf(store.klots[i].get())) {
                assembly[k] = i;
            }
        }
    }
    for (size_t i = 0; i < store.klots.size(); ++i) {
        for (size_t j = i + 1; j < store.klots.size(); ++j) {
            const Klot& a = *store.klots[i];
            const Klot& b = *store.klots[j];
            if (assembly[&a] != assembly[&b] && std::abs(a.pos.x - b.pos.x) <= GRID_X - 4 &&
                std::abs(a.pos.y - b.pos.y) <= GRID_Y - 4) {
                return "klots " + std::to_string(i) + " and " + std::to_string(j) + " at (" +
                       std::to_string(a.pos.x) + ", " + std::to_string(a.pos.y) + ")";
            }
        }
    }
    return "";
}

// A file's klots, each alone, all at (x, y).
std::string pileFile(int count, int32_t x, int32_t y, bool gravity) {
    std::string text = std::string("~g ") + (gravity ? "1" : "0") + "\r\n~d 0\r\n";
    for (int i = 0; i < count; ++i) {
        text +=
            std::to_string(i) + " " + std::to_string(x) + " " + std::to_string(y) + " 1779908 \r\n";
    }
    text += "-1\r\n";
    for (int i = 0; i < count; ++i) {
        text += std::to_string(i) + " -1 -1 -1 -1\r\n";
    }
    return text;
}

class FreePlace : public testing::Test, protected TestScene {};

// FNV-1a over every klot's position, in store order.
uint64_t positionHash(const KlotStore& store) {
    uint64_t hash = 1469598103934665603ull;
    for (const auto& k : store.klots) {
        for (const int64_t v : {int64_t{k->pos.x}, int64_t{k->pos.y}}) {
            hash ^= static_cast<uint64_t>(v);
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The first start's draw is kept (its own golden value holds); what is moved apart of it is
// the same on every build too.
TEST_F(FreePlace, TheFirstStartSceneIsMovedApartTheSameOnEveryBuild) {
    freshCore(1920, 1080, 40);
    scene.respawn();
    EXPECT_EQ(deepOverlap(store), "");
    EXPECT_EQ(positionHash(store), 13590782594254129010u);
}

TEST_F(FreePlace, AssembliesInsideOthersGoToTheNearestFreePlaceWhole) {
    freshCore(1920, 1080, 40);
    const std::vector<Klot*> base = addRow(4, 500, 500);
    const std::vector<Klot*> sunk = addColumn(2, 520, 505);
    const std::vector<Klot*> apart = addRow(2, 900, 500);
    moveApartOverlaps(store, PlayArea::of(physics));
    EXPECT_EQ(base.front()->pos, (PixelPoint{500, 500})) << "the first placed stays";
    EXPECT_EQ(apart.front()->pos, (PixelPoint{900, 500})) << "what overlaps nothing stays";
    EXPECT_EQ(deepOverlap(store), "");
    EXPECT_EQ(sunk[1]->pos.x - sunk[0]->pos.x, 0) << "kept whole";
    EXPECT_EQ(sunk[1]->pos.y - sunk[0]->pos.y, GRID_Y);
    // A column of two is 44 pixels of boxes tall: just above or below the row.
    EXPECT_LE(std::abs(sunk[0]->pos.y - 505), 50);
}

// The scene searches for klots inside others once per rest, and afresh after a change it is
// told of, even one that leaves the world asleep.
TEST_F(FreePlace, AKlotPutInsideAnotherAtRestIsMovedApartAfterTheChange) {
    freshCore(1920, 1080, 40);
    addRow(4, 500, 500);
    Klot* moved = addRow(1, 900, 500).front();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(physics.isResting());
    moveTo(moved, 520, 505, physics.bottomEdge());
    scene.wake();
    ASSERT_TRUE(settle());
    EXPECT_EQ(deepOverlap(store), "");
}

struct Pile {
    const char* name;
    int count;
    bool gravity;
};

class Piles : public testing::TestWithParam<Pile>, protected TestScene {};

// However a file piles its klots, they are shown apart, inside, and the scene comes to rest.
TEST_P(Piles, APileOnOneSpotIsSpreadAroundItAndComesToRest) {
    const Pile& p = GetParam();
    freshCore(1920, 1080, 40);
    scene.replaceWith(readSaveFile(pileFile(p.count, 900, 500, p.gravity),
                                   SaveReadLimits{3000, uint64_t{1} << 30}));
    ASSERT_EQ(store.klots.size(), static_cast<size_t>(p.count));
    EXPECT_EQ(deepOverlap(store), "");
    for (const auto& k : store.klots) {
        ASSERT_GE(k->pos.x, 8);
        ASSERT_LE(k->pos.x + GRID_X, 1920);
        ASSERT_LE(k->pos.y + GRID_Y, 1041);
    }
    EXPECT_TRUE(settle()) << "comes to rest";
}

INSTANTIATE_TEST_SUITE_P(OnOneSpot, Piles,
                         testing::Values(Pile{"twoWithoutGravity", 2, false},
                                         Pile{"aThousandWithoutGravity", 1000, false},
                                         Pile{"aThousandWithGravity", 1000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
