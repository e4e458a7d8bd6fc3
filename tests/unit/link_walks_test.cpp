#include "klots/link_walks.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

Klot* lone(int32_t x, int32_t y) {
    return store.add(Klot::create(x, y, 1779908));
}

class LinkWalks : public testing::Test {
protected:
    void SetUp() override { freshCore(); }
    void TearDown() override {
        EXPECT_TRUE(linksSymmetric());
        EXPECT_TRUE(allMarksZero());
    }
};

TEST_F(LinkWalks, LinkLeftWithPlacementMovesTheOtherAssemblyBesideThisKlot) {
    Klot* k = lone(200, 300);
    k->drawPos = {210, 290};
    Klot* other = lone(700, 40);
    Klot* otherNeighbour = lone(685, 40);
    other->linkLeft(otherNeighbour, false);

    k->linkLeft(other, true);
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
    Klot* c = lone(100, 100);
    Klot* l = lone(85, 100);
    Klot* r = lone(115, 100);
    Klot* r2 = lone(130, 100);
    Klot* a = lone(100, 82);
    Klot* b = lone(100, 118);
    Klot* b2 = lone(100, 136);
    Klot* b3 = lone(115, 136);
    c->linkLeft(l, false);
    c->linkRight(r);
    r->linkRight(r2);
    c->linkAbove(a);
    c->linkBelow(b);
    b->linkBelow(b2);
    b2->linkRight(b3);
    const std::map<Klot*, char> names = {{c, 'c'}, {l, 'l'}, {r, 'r'},  {r2, 'R'},
                                         {a, 'a'}, {b, 'b'}, {b2, 'B'}, {b3, '3'}};
    std::string order;
    walkAssembly(
        c, StartRule::Tested, [](const Klot* k) { return k->mark == 0; },
        [&](Klot* k) {
            k->mark = 1;
            order += names.at(k);
        });
    c->setMark(0);
    EXPECT_EQ(order, "clrRabB3");
}

TEST_F(LinkWalks, MoveToLaysOutLogicalPositionsFromTheStart) {
    std::vector<Klot*> row = addRow(3, 500, 500);
    row[1]->moveTo(100, 100);
    row[1]->setMark(0);
    EXPECT_EQ(row[0]->pos, (PixelPoint{85, 100}));
    EXPECT_EQ(row[1]->pos, (PixelPoint{100, 100}));
    EXPECT_EQ(row[2]->pos, (PixelPoint{115, 100}));
    EXPECT_EQ(row[0]->drawPos, (PixelPoint{500, 500})) << "drawn positions stay";
}

TEST_F(LinkWalks, MoveToTeleportsAndStopsTheBody) {
    std::vector<Klot*> row = addRow(2, 500, 500);
    store.update();
    row[0]->body->SetLinearVelocity({3.0f, 1.0f});
    row[0]->moveTo(300, 200);
    row[0]->setMark(0);
    EXPECT_EQ(row[0]->body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    store.update();
    EXPECT_EQ(row[0]->pos, (PixelPoint{300, 200}));
    EXPECT_EQ(row[1]->pos, (PixelPoint{315, 200}));
}

// Names in the split cases: the klots are built by a small picture, one letter per cell.
struct SplitCase {
    const char* name;
    std::function<Klot*()> build;  // returns the klot tested
    bool below;
    bool above;
};

Klot* column3(int pick) {
    std::vector<Klot*> col = addColumn(3, 100, 100);
    return col[static_cast<size_t>(pick)];
}

// Eight klots around an empty cell; returns the middle of the top row.
Klot* ring() {
    std::vector<Klot*> g = addGrid(3, 3, 100, 100);
    Klot* centre = g[4];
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
Klot* closedLoop() {
    Klot* k1 = lone(100, 100);
    Klot* k2 = lone(100, 118);
    Klot* k3 = lone(115, 118);
    Klot* k4 = lone(115, 100);
    Klot* k5 = lone(115, 82);
    Klot* k6 = lone(100, 82);
    k1->linkBelow(k2);
    k2->linkRight(k3);
    k3->linkAbove(k4);
    k4->linkAbove(k5);
    k5->linkLeft(k6, false);
    k6->linkBelow(k1);
    return k1;
}

class SplitTests : public LinkWalks, public testing::WithParamInterface<SplitCase> {};

TEST_P(SplitTests, DecideWhetherARowCanBeSplit) {
    Klot* k = GetParam().build();
    EXPECT_EQ(k->canDetachBelow(), GetParam().below);
    EXPECT_EQ(k->canDetachAbove(), GetParam().above);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SplitTests,
    testing::Values(SplitCase{"single", [] { return lone(100, 100); }, false, false},
                    SplitCase{"columnMiddle", [] { return column3(1); }, true, true},
                    SplitCase{"columnBottom", [] { return column3(2); }, false, true},
                    SplitCase{"columnTop", [] { return column3(0); }, true, false},
                    SplitCase{"ringTopMiddle", ring, true, false},
                    SplitCase{"closedLoop", closedLoop, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Files can describe any graph; every walk must still end and leave the marks clean.
struct BadGraph {
    const char* name;
    std::function<Klot*()> build;
};

class BadGraphs : public testing::TestWithParam<BadGraph> {
protected:
    void SetUp() override { freshCore(); }
};

TEST_P(BadGraphs, EveryWalkEnds) {
    Klot* k = GetParam().build();
    k->setMark(5);
    k->setMark(0);
    k->layoutFrom(300, 300);
    k->moveTo(300, 300);
    k->setMark(0);
    k->setDragState(Lifted);
    k->canDetachBelow();
    k->canDetachAbove();
    store.update();
    store.createMissingBodies();
    (void)k->depthKey();
    BodySet bodies;
    k->releaseBodies(bodies);
    bodies.destroyAll();
    store.clear();
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Links, BadGraphs,
                         testing::Values(BadGraph{"ownNeighbour",
                                                  [] {
                                                      Klot* k = lone(100, 100);
                                                      k->left = k->right = k->above = k->below = k;
                                                      return k;
                                                  }},
                                         BadGraph{"eachOthersLeft",
                                                  [] {
                                                      Klot* a = lone(100, 100);
                                                      Klot* b = lone(300, 100);
                                                      a->left = b;
                                                      b->left = a;
                                                      return a;
                                                  }},
                                         BadGraph{"oneSidedCycle",
                                                  [] {
                                                      Klot* a = lone(100, 100);
                                                      Klot* b = lone(100, 118);
                                                      Klot* c = lone(115, 118);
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

class HugeAssemblies : public testing::TestWithParam<HugeAssembly> {
protected:
    void SetUp() override { freshCore(); }
};

TEST_P(HugeAssemblies, WalkWithoutExhaustingTheStack) {
    const HugeAssembly& shape = GetParam();
    std::vector<Klot*> klots = addGrid(shape.columns, shape.rows, 100, 100);
    Klot* start = klots[klots.size() / 2];
    start->layoutFrom(100, 100);
    start->moveTo(100, 100);
    start->setMark(0);
    EXPECT_FALSE(start->canDetachBelow() && shape.rows == 1);
    EXPECT_TRUE(allMarksZero());
    store.update();
    EXPECT_EQ(physics.world->GetBodyCount(), 5);
    EXPECT_EQ(klots.back()->body, klots.front()->body);
    store.clear();
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(Shapes, HugeAssemblies,
                         testing::Values(HugeAssembly{"row", 100000, 1},
                                         HugeAssembly{"column", 1, 100000},
                                         HugeAssembly{"grid", 300, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
