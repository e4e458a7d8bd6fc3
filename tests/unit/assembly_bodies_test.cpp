#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/palettes.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

namespace {

class AssemblyBodies : public testing::Test, protected TestScene {};

TEST_F(AssemblyBodies, LoneKlotGetsItsBoxAroundItsPoint) {
    Klot* k = store.add(Klot::create(400, 300, BASIC_RED));
    store.update();
    ASSERT_TRUE(k->hasBody());
    EXPECT_EQ(k->body->GetPosition(), bodyPointFor({400, 300}, physics.bottomEdge()));
    EXPECT_EQ(k->bodyOffset, b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(reinterpret_cast<Klot*>(k->body->GetUserData().pointer), k);
    EXPECT_NEAR(k->body->GetMass(), 0.31818149f * 0.38636324f, 1e-5f);

    const auto* box = static_cast<const b2PolygonShape*>(k->shape->GetShape());
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (int i = 0; i < box->m_count; ++i) {
        left = std::min(left, box->m_vertices[i].x);
        right = std::max(right, box->m_vertices[i].x);
        bottom = std::min(bottom, box->m_vertices[i].y);
        top = std::max(top, box->m_vertices[i].y);
    }
    EXPECT_NEAR(left * 66.0f, -7.5f, 1e-3f);
    EXPECT_NEAR(right * 66.0f, 13.5f, 1e-3f);
    EXPECT_NEAR(bottom * 66.0f, -12.75f, 1e-3f);
    EXPECT_NEAR(top * 66.0f, 12.75f, 1e-3f);
    EXPECT_FLOAT_EQ(k->shape->GetFriction(), FRICTION);
    EXPECT_FLOAT_EQ(k->shape->GetDensity(), 1.0f);
}

TEST_F(AssemblyBodies, OffsetsFollowTheGridFromTheAnchor) {
    // Spawning makes rows from right to left, so the right-hand klot comes first.
    Klot* right = store.add(Klot::create(415, 300, BASIC_RED));
    Klot* left = store.add(Klot::create(400, 300, BASIC_RED));
    linkLeft(right, left, false);
    Klot* lower = store.add(Klot::create(700, 318, BASIC_RED));
    Klot* upper = store.add(Klot::create(700, 300, BASIC_RED));
    linkAbove(lower, upper);
    store.update();

    EXPECT_EQ(left->anchor(), right);
    EXPECT_EQ(left->body, right->body);
    EXPECT_FLOAT_EQ(left->bodyOffset.x, -0.2272725f);
    EXPECT_FLOAT_EQ(left->bodyOffset.y, 0.0f);
    EXPECT_EQ(upper->anchor(), lower);
    EXPECT_FLOAT_EQ(upper->bodyOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(upper->bodyOffset.y, 0.27272698f);
    EXPECT_NEAR(right->body->GetMass(), 2 * 0.31818149f * 0.38636324f, 1e-5f);
}

TEST_F(AssemblyBodies, ReleaseGathersTheBodyOnceAndForgetsIt) {
    std::vector<Klot*> grid = addGrid(3, 3, 300, 300);
    store.update();
    BodySet bodies;
    releaseBodies(grid[4], bodies);
    ASSERT_EQ(bodies.bodies().size(), 1u);
    for (Klot* k : grid) {
        EXPECT_FALSE(k->hasBody());
        EXPECT_EQ(k->shape, nullptr);
    }
    bodies.destroyAll(physics);
    EXPECT_EQ(physics.world->GetBodyCount(), 4);
}

TEST_F(AssemblyBodies, SetStaticSwitchesTheAssemblyBody) {
    Klot* bodiless = store.add(Klot::create(100, 100, BASIC_RED));
    setStatic(bodiless, true);
    EXPECT_FALSE(bodiless->hasBody());

    std::vector<Klot*> row = addRow(2, 300, 300);
    store.update();
    setStatic(row[1], true);
    EXPECT_EQ(row[0]->body->GetType(), b2_staticBody);
    setStatic(row[1], false);
    EXPECT_EQ(row[0]->body->GetType(), b2_dynamicBody);
    EXPECT_TRUE(row[0]->body->IsAwake());
}

// After a split each part's anchor is its first klot in store order, at rest, laid out from
// the logical positions even where the drawn ones differ.
TEST_F(AssemblyBodies, MissingBodiesAreBuiltAtRestFromLogicalPositions) {
    std::vector<Klot*> column = addColumn(3, 300, 300);
    store.update();
    column[0]->body->SetLinearVelocity({2.0f, 0.0f});

    BodySet bodies;
    releaseBodies(column[0], bodies);
    bodies.destroyAll(physics);
    column[1]->below = nullptr;
    column[2]->above = nullptr;
    column[2]->drawPos = {900, 900};
    store.createMissingBodies();

    EXPECT_EQ(column[0]->anchor(), column[0]);
    EXPECT_EQ(column[1]->anchor(), column[0]);
    EXPECT_EQ(column[2]->anchor(), column[2]);
    EXPECT_EQ(column[0]->body->GetLinearVelocity(), b2Vec2(0.0f, 0.0f));
    EXPECT_EQ(column[2]->drawPos, column[2]->pos);
    EXPECT_EQ(column[2]->body->GetPosition(), bodyPointFor(column[2]->pos, physics.bottomEdge()));
}

}  // namespace
