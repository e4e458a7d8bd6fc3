#include "klots/klot_store.h"
#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class StoreScene : public testing::Test, protected TestScene {
protected:
    void settle(int passes) {
        runPasses(passes);
        store.update();
    }
};

class KlotStoreTest : public StoreScene {};
class KlotTest : public StoreScene {};

TEST_F(KlotStoreTest, EmptyStoreDoesNothing) {
    store.update();
    store.clear();
    EXPECT_EQ(store.klotAt(0, 0), nullptr);
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

TEST_F(KlotTest, ContainsTakesTheDepthMarginOnlyWithoutANeighbour) {
    Klot* k = store.add(Klot::create(100, 100, BASIC_RED));
    struct Case {
        int32_t x, y;
        bool inside;
    };
    for (const Case c : {Case{94, 94, true}, Case{114, 117, true}, Case{93, 100, false},
                         Case{115, 100, false}, Case{100, 118, false}, Case{100, 105, true}}) {
        EXPECT_EQ(k->contains(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    Klot* leftNeighbour = store.add(Klot::create(85, 100, BASIC_RED));
    linkLeft(k, leftNeighbour, false);
    EXPECT_FALSE(k->contains(100, 105));
    EXPECT_TRUE(k->contains(101, 105));
}

TEST_F(KlotStoreTest, KlotAtReturnsTheFirstInStoreOrder) {
    Klot* first = store.add(Klot::create(100, 100, BASIC_RED));
    store.add(Klot::create(105, 105, BASIC_YELLOW));
    EXPECT_EQ(store.klotAt(110, 110), first);
    EXPECT_EQ(store.klotAt(500, 500), nullptr);
}

TEST_F(KlotStoreTest, ClearDestroysEveryBodyOnceAndTheDragJointWithThem) {
    addRow(4, 200, 300);
    addColumn(3, 600, 300);
    store.add(Klot::create(900, 300, BASIC_RED));
    store.update();
    ASSERT_EQ(physics.world->GetBodyCount(), 4 + 3);

    b2Body* picked = physics.pick(physics.toMetres({205, 305}));
    ASSERT_NE(picked, nullptr);
    ASSERT_NE(physics.mouseJoint, nullptr);

    store.clear();
    EXPECT_TRUE(store.klots.empty());
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
    EXPECT_EQ(physics.mouseJoint, nullptr);
}

// With gravity off, a body built for an assembly at rest must read back the positions it was
// built at, however often the assembly is rebuilt; otherwise every join, split and reload
// makes it creep up and to the left.
TEST_F(KlotStoreTest, AssembliesAtRestReadBackWhereTheyWereBuilt) {
    freshCore(1024, 768);
    Klot* lone = store.add(Klot::create(500, 500, BASIC_RED));
    std::vector<Klot*> grid = addGrid(3, 2, 100, 200);
    std::vector<PixelPoint> before;
    for (const auto& k : store.klots) {
        before.push_back(k->pos);
    }
    for (int rebuild = 0; rebuild < 30; ++rebuild) {
        settle(3);
        BodySet bodies;
        releaseBodies(lone, bodies);
        releaseBodies(grid[4], bodies);
        bodies.destroyAll(physics);
    }
    settle(3);
    for (size_t i = 0; i < store.klots.size(); ++i) {
        EXPECT_EQ(store.klots[i]->pos, before[i]) << "klot " << i;
        EXPECT_EQ(store.klots[i]->drawPos, before[i]) << "klot " << i;
    }
}

// Wherever a body stands, to the last bit of its position, its klots are read back on the
// grid that a load lays them out on; a klot truncated from its own point fell a pixel off the
// grid when the body stood a few millionths of a pixel short of an edge, and the next start
// showed the assembly a pixel from where it was shown and saved.
TEST_F(KlotStoreTest, AKlotOfABodyIsReadBackOnItsGridWhereverTheBodyStands) {
    freshCore(1920, 1080);
    constexpr int32_t COLUMNS = 4;
    constexpr int32_t ROWS = 3;
    const std::vector<Klot*> grid = addGrid(COLUMNS, ROWS, 700, 300);
    store.update();
    b2Body* body = grid[0]->body;
    const b2Vec2 built = body->GetPosition();
    int offGrid = 0;
    for (const bool across : {true, false}) {
        // From 200 representable positions below a pixel's edge to 200 above it.
        float edge = std::floor((across ? built.x : built.y) * PIXELS_PER_METRE) / PIXELS_PER_METRE;
        for (int n = 0; n < 200; ++n) {
            edge = std::nextafter(edge, 0.0f);
        }
        for (int n = 0; n < 400; ++n, edge = std::nextafter(edge, 100.0f)) {
            body->SetTransform(across ? b2Vec2{edge, built.y} : b2Vec2{built.x, edge}, 0.0f);
            store.update();
            for (int32_t i = 0; i < COLUMNS * ROWS; ++i) {
                const PixelPoint place{grid[0]->pos.x + i % COLUMNS * GRID_X,
                                       grid[0]->pos.y + i / COLUMNS * GRID_Y};
                offGrid += grid[static_cast<size_t>(i)]->pos == place ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(offGrid, 0) << "klots read back off their grid";
}

TEST_F(KlotStoreTest, KlotRestsOnTheTaskbarWithGravityOn) {
    freshCore(1920, 1080, 40);
    physics.setGravity(GRAVITY_ON);
    Klot* k = store.add(Klot::create(500, 500, BASIC_RED));
    settle(240);
    const int32_t faceBottom = k->pos.y + GRID_Y;
    EXPECT_NEAR(faceBottom, 1080 - 40, 2);
    EXPECT_FALSE(k->body->IsAwake()) << "a resting klot sleeps";
}

TEST_F(KlotTest, HeldAnchorKeepsTheAssemblyWhereItIs) {
    physics.setGravity(GRAVITY_ON);
    std::vector<Klot*> row = addRow(2, 300, 300);
    store.update();
    EXPECT_EQ(row[1]->anchor(), row[0]);
    row[1]->pinToPreview();
    EXPECT_TRUE(row[0]->pinnedToPreview);
    EXPECT_TRUE(row[1]->isPinnedToPreview());
    settle(30);
    EXPECT_EQ(row[0]->pos, (PixelPoint{300, 300}));
    row[0]->unpinFromPreview();
    settle(1);
    EXPECT_GT(row[0]->pos.y, 300) << "follows its falling body again";
}

}  // namespace
