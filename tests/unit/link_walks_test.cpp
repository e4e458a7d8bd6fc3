/*
 * Builds assemblies of linked klots and checks what walks over the links visit, move or find
 * separable. Helpers place and link the klots on a grid of 15 by 18 pixels; each walk then starts
 * at one chosen klot and has to find the others through links alone. Well-formed graphs are
 * checked for exact order, positions and split answers, and their links must still answer each
 * other afterwards. Circular or one-sided graphs are held to less: walks must end and bodies must
 * be released.
 */
#include "klots/link_walks.h"
#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/palettes.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// A free function taking the scene, so that the builders in the parameter tables, which exist
// before any fixture does, can use it too.
Klot* lone(TestScene& t, int32_t x, int32_t y) {
    return t.store.add(Klot::create(x, y, BASIC_RED));
}

class LinkWalks : public testing::Test, protected TestScene {
protected:
    // Runs after the split cases as well, so a builder or walk that leaves a link without its
    // counterpart fails there even when the test's own checks pass.
    void TearDown() override { EXPECT_TRUE(linksSymmetric()); }
};

TEST_F(LinkWalks, LinkLeftWithPlacementMovesTheOtherAssemblyBesideThisKlot) {
    Klot* k = lone(*this, 200, 300);
    // Drawn 10 right and 10 up from its logical place, so the test can tell whether each position
    // is laid out from its own counterpart: 200 - 15 = 185 for pos, 210 - 15 = 195 for drawPos.
    k->drawPos = {210, 290};
    Klot* other = lone(*this, 700, 40);
    Klot* otherNeighbour = lone(*this, 685, 40);
    linkLeft(other, otherNeighbour, false);

    linkLeft(k, other, true);
    EXPECT_EQ(other->pos, (PixelPoint{185, 300}));
    EXPECT_EQ(other->drawPos, (PixelPoint{195, 290}));
    EXPECT_EQ(otherNeighbour->pos, (PixelPoint{170, 300})) << "the whole assembly moves";
    EXPECT_EQ(k->left, other);
    EXPECT_EQ(other->right, k);
}

// The walk order decides which klot wins the snap search, so it is pinned here: a klot,
// everything through its left link, then right, then above, then below.
TEST_F(LinkWalks, WalksVisitLeftRightAboveBelowDepthFirst) {
    // Names by grid cell; c is the start.
    //   .  a  .
    //   l  c  r  r2
    //   .  b  .
    //   .  b2 b3
    Klot* c = lone(*this, 100, 100);
    Klot* l = lone(*this, 85, 100);
    Klot* r = lone(*this, 115, 100);
    Klot* r2 = lone(*this, 130, 100);
    Klot* a = lone(*this, 100, 82);
    Klot* b = lone(*this, 100, 118);
    Klot* b2 = lone(*this, 100, 136);
    Klot* b3 = lone(*this, 115, 136);
    linkLeft(c, l, false);
    linkRight(c, r);
    linkRight(r, r2);
    linkAbove(c, a);
    linkBelow(c, b);
    linkBelow(b, b2);
    linkRight(b2, b3);
    const std::map<Klot*, char> names = {{c, 'c'}, {l, 'l'}, {r, 'r'},  {r2, 'R'},
                                         {a, 'a'}, {b, 'b'}, {b2, 'B'}, {b3, '3'}};
    std::string order;
    // A klot visited twice adds its letter twice, and one missing from the map makes at() throw.
    // The branch through r is finished before a starts, which puts R ahead of a; b then leads down
    // to B and from there right to 3.
    walkAssembly(c, StartRule::Tested, always, [&](Klot* k) { order += names.at(k); });
    EXPECT_EQ(order, "clrRabB3");
}

TEST_F(LinkWalks, MoveToLaysOutLogicalPositionsFromTheStart) {
    std::vector<Klot*> row = addRow(3, 500, 500);
    moveTo(row[1], 100, 100, physics.bottomEdge());
    EXPECT_EQ(row[0]->pos, (PixelPoint{85, 100}));
    EXPECT_EQ(row[1]->pos, (PixelPoint{100, 100}));
    EXPECT_EQ(row[2]->pos, (PixelPoint{115, 100}));
    EXPECT_EQ(row[0]->drawPos, (PixelPoint{500, 500})) << "drawn positions stay";
}

TEST_F(LinkWalks, MoveToTeleportsAndStopsTheBody) {
    std::vector<Klot*> row = addRow(2, 500, 500);
    // Gives the row its shared body; before this call there is none to set a velocity on.
    store.update();
    row[0]->body->SetLinearVelocity({3.0f, 1.0f});
    moveTo(row[0], 300, 200, physics.bottomEdge());
    EXPECT_EQ(row[0]->body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    // Reads positions back from the body. Had moveTo changed only the klots' own positions, this
    // would return them to where the body still stood.
    store.update();
    EXPECT_EQ(row[0]->pos, (PixelPoint{300, 200}));
    EXPECT_EQ(row[1]->pos, (PixelPoint{315, 200}));
}

// Names in the split cases: the klots are built by a small picture, one letter per cell.
struct SplitCase {
    const char* name;
    std::function<Klot*(TestScene&)> build;  // returns the klot tested
    bool below;
    bool above;
};

// Counts from the top: 0 is the top klot and 2 the bottom one.
Klot* column3(TestScene& t, int pick) {
    std::vector<Klot*> col = t.addColumn(3, 100, 100);
    return col[static_cast<size_t>(pick)];
}

// Eight klots around an empty cell; returns the middle of the top row.
Klot* ring(TestScene& t) {
    std::vector<Klot*> g = t.addGrid(3, 3, 100, 100);
    Klot* centre = g[4];
    // Links are cut from both sides, as a neighbour still pointing at the centre would fail the
    // symmetry check. The centre itself stays in the store as a single klot.
    for (Klot* k : g) {
        if (k->left == centre)
            k->left = nullptr;
        if (k->right == centre)
            k->right = nullptr;
        if (k->above == centre)
            k->above = nullptr;
        if (k->below == centre)
            k->below = nullptr;
    }
    centre->left = centre->right = centre->above = centre->below = nullptr;
    return g[1];
}

// K1, K2 below K1, K3 right of K2, K4 above K3, K5 above K4, K6 left of K5, K1 below K6.
Klot* closedLoop(TestScene& t) {
    Klot* k1 = lone(t, 100, 100);
    Klot* k2 = lone(t, 100, 118);
    Klot* k3 = lone(t, 115, 118);
    Klot* k4 = lone(t, 115, 100);
    Klot* k5 = lone(t, 115, 82);
    Klot* k6 = lone(t, 100, 82);
    linkBelow(k1, k2);
    linkRight(k2, k3);
    linkAbove(k3, k4);
    linkAbove(k4, k5);
    linkLeft(k5, k6, false);
    // Closes the loop. k1 and k4 stand side by side at y 100 but are not linked, so k1 is a row of
    // its own. Cutting it from k2 leaves the two connected the long way round through k6, k5, k4
    // and k3, and the same holds for a cut above; both answers are therefore false.
    linkBelow(k6, k1);
    return k1;
}

class SplitTests : public LinkWalks, public testing::WithParamInterface<SplitCase> {};

// The answer concerns the whole row of the klot. The ring's top middle has nothing directly below
// it, yet its row can be detached, because the links down from the row are cut together.
TEST_P(SplitTests, DecideWhetherARowCanBeSplit) {
    Klot* k = GetParam().build(*this);
    EXPECT_EQ(canDetachBelow(k), GetParam().below);
    EXPECT_EQ(canDetachAbove(k), GetParam().above);
}

// The last argument turns each name into part of the test's name, so names have to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SplitTests,
    testing::Values(
        SplitCase{"single", [](TestScene& t) { return lone(t, 100, 100); }, false, false},
        SplitCase{"columnMiddle", [](TestScene& t) { return column3(t, 1); }, true, true},
        SplitCase{"columnBottom", [](TestScene& t) { return column3(t, 2); }, false, true},
        SplitCase{"columnTop", [](TestScene& t) { return column3(t, 0); }, true, false},
        SplitCase{"ringTopMiddle", ring, true, false},
        SplitCase{"closedLoop", closedLoop, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Files can describe any graph; every walk must still end.
struct BadGraph {
    const char* name;
    std::function<Klot*(TestScene&)> build;
};

// Derives from TestScene directly: the symmetry check in LinkWalks would reject these graphs by
// design.
class BadGraphs : public testing::TestWithParam<BadGraph>, protected TestScene {};

TEST_P(BadGraphs, EveryWalkEnds) {
    // A walk that fails here hangs instead of reporting a wrong value, so most results are
    // dropped. The body count at the end is the one value checked: 4 is what a world without klots
    // holds.
    Klot* k = GetParam().build(*this);
    (void)assemblyOf(k);
    layoutDraw(k, 300, 300);
    moveTo(k, 300, 300, physics.bottomEdge());
    setDragState(k, DragState::Lifted);
    canDetachBelow(k);
    canDetachAbove(k);
    store.update();
    store.createMissingBodies();
    (void)depthKey(*k, overlay(), store.klots.size());
    BodySet bodies;
    releaseBodies(k, bodies);
    // Destroys the collected bodies before the store is cleared, so clear() also has to cope with
    // klots whose bodies are already gone.
    bodies.destroyAll(physics);
    store.clear();
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Links, BadGraphs,
                         testing::Values(BadGraph{"ownNeighbour",
                                                  [](TestScene& t) {
                                                      Klot* k = lone(t, 100, 100);
                                                      k->left = k->right = k->above = k->below = k;
                                                      return k;
                                                  }},
                                         BadGraph{"eachOthersLeft",
                                                  [](TestScene& t) {
                                                      Klot* a = lone(t, 100, 100);
                                                      Klot* b = lone(t, 300, 100);
                                                      a->left = b;
                                                      b->left = a;
                                                      return a;
                                                  }},
                                         BadGraph{"oneSidedCycle",
                                                  [](TestScene& t) {
                                                      Klot* a = lone(t, 100, 100);
                                                      Klot* b = lone(t, 100, 118);
                                                      Klot* c = lone(t, 115, 118);
                                                      // Following below, right and above leads from a
                                                      // through b and c back to a, and no link has a
                                                      // counterpart: c's left is a, not b.
                                                      a->below = b;
                                                      b->right = c;
                                                      c->above = a;
                                                      c->left = a;
                                                      return b;
                                                  }}),
                         [](const auto& info) { return std::string(info.param.name); });

// An assembly of 100,000 klots is walked, laid out, given a body and released without
// exhausting the stack.
struct HugeAssembly {
    const char* name;
    int32_t columns;
    int32_t rows;
};

class HugeAssemblies : public testing::TestWithParam<HugeAssembly>, protected TestScene {};

TEST_P(HugeAssemblies, WalkWithoutExhaustingTheStack) {
    const HugeAssembly& shape = GetParam();
    std::vector<Klot*> klots = addGrid(shape.columns, shape.rows, 100, 100);
    // Starting in the middle sends the walk far in both directions: klot 50,000 of the row has
    // about as many klots on either side. One nested call per klot would go that deep.
    Klot* start = klots[klots.size() / 2];
    layoutDraw(start, 100, 100);
    moveTo(start, 100, 100, physics.bottomEdge());
    // The walk comes first in the condition so that it runs for each shape; with the operands
    // swapped, the column and the grid would skip it. Only the single row has a known answer, as
    // nothing lies below it.
    EXPECT_FALSE(canDetachBelow(start) && shape.rows == 1);
    store.update();
    // The world's own 4 bodies and one for the whole assembly, however many klots it has.
    EXPECT_EQ(physics.world->GetBodyCount(), 5);
    EXPECT_EQ(klots.back()->body, klots.front()->body);
    // Cleared before any step: the store settles the new shapes first, which keeps Box2D's
    // teardown linear.
    store.clear();
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HugeAssemblies,
                         testing::Values(HugeAssembly{"row", 100000, 1},
                                         HugeAssembly{"column", 1, 100000},
                                         HugeAssembly{"grid", 300, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
