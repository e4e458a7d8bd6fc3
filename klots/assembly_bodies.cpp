#include "klots/assembly_bodies.h"

#include "klots/body_set.h"
#include "klots/joinable_passage.h"
#include "klots/link_walks.h"
#include "klots/neighbour_contacts.h"
#include "klots/play_area.h"
#include "physics/physics_world.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

namespace {

// The klot's box around its point, in metres: 13.5 px right, 7.5 px left, 12.75 px up and
// down. It is wider and taller than the grid step, so the boxes of one body overlap.
constexpr float BOX_RIGHT = 13.5f * METRES_PER_PIXEL;
constexpr float BOX_LEFT = 7.5f * METRES_PER_PIXEL;
constexpr float BOX_HALF_HEIGHT = 12.75f * METRES_PER_PIXEL;
// The grid step in metres, y up.
constexpr float STEP_X = GRID_X * METRES_PER_PIXEL;
constexpr float STEP_Y = GRID_Y * METRES_PER_PIXEL;
constexpr float DENSITY = 1.0f;
static_assert(BOX_RIGHT == 0.20454524f && BOX_LEFT == 0.11363625f &&
              BOX_HALF_HEIGHT == 0.19318162f && STEP_X == 0.2272725f && STEP_Y == 0.27272698f);
// The world cuts its steps short enough for bodies of this height and taller.
static_assert(2.0f * BOX_HALF_HEIGHT >= SHORTEST_BODY_HEIGHT);

// A neighbour's point in metres: the world's y grows upwards.
b2Vec2 metreStep(b2Vec2 at, Side side) {
    return stepOnGrid(at, side, STEP_X, STEP_Y);
}

b2Fixture* createKlotShape(b2Body* body, Klot* k, b2Vec2 offset, bool passesBounds) {
    const b2Vec2 corners[4] = {
        {offset.x + BOX_RIGHT, offset.y + BOX_HALF_HEIGHT},
        {offset.x + BOX_RIGHT, offset.y - BOX_HALF_HEIGHT},
        {offset.x - BOX_LEFT, offset.y - BOX_HALF_HEIGHT},
        {offset.x - BOX_LEFT, offset.y + BOX_HALF_HEIGHT},
    };
    b2PolygonShape polygon;
    polygon.Set(corners, 4);
    b2FixtureDef def;
    def.shape = &polygon;
    // Box2D 2.4 recomputes the whole body's mass for every fixture made with a density;
    // the density is set once the assembly is complete (see buildAssemblyBody).
    def.density = 0.0f;
    def.friction = FRICTION;
    def.userData.pointer = reinterpret_cast<uintptr_t>(k);
    if (passesBounds) {
        def.filter.maskBits = static_cast<uint16_t>(def.filter.maskBits & ~BOUND_CATEGORY);
    }
    return body->CreateFixture(&def);
}

void giveMass(b2Body* body) {
    for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        f->SetDensity(DENSITY);
    }
    body->ResetMassData();
}

// Shapes for the klots of k's assembly without a body, from k's point `start`. The klots of
// an assembly larger than the screen that lie beyond the bounds pass through them: pushed by
// them, the assembly would be thrown out of the screen whole.
void buildShapes(const PhysicsWorld& world, Klot* anchor, b2Body* b, b2Vec2 start) {
    const b2Vec2 origin = b->GetPosition();
    const bool larger = largerThan(assemblyOf(anchor), PlayArea::of(world));
    walkAssembly(
        anchor, start, StartRule::Tested, [](const Klot* k) { return !k->hasBody(); },
        [&world, b, origin, larger](Klot* k, b2Vec2 point) {
            k->body = b;
            k->bodyOffset = point - origin;
            k->shape = createKlotShape(b, k, k->bodyOffset, larger && world.beyondBounds(point));
        },
        metreStep);
}

// The one rule for klots meeting, and the one for a lifted klot meeting others; the world is
// made anew on a screen change.
NeighbourContacts neighbourContacts;
JoinablePassage joinablePassage;

}  // namespace

void buildAssemblyBody(PhysicsWorld& world, Klot* k) {
    world.world->SetContactFilter(&neighbourContacts);
    world.dragPassage = &joinablePassage;
    b2Body* b = world.createBody();
    const b2Vec2 point = bodyPointFor(k->drawPos, world.bottomEdge());
    b->SetTransform(point, 0.0f);
    b->GetUserData().pointer = reinterpret_cast<uintptr_t>(k);
    buildShapes(world, k, b, point);
    giveMass(b);
}

void releaseBodies(Klot* k, BodySet& set) {
    // The shapes go with their body when the caller destroys it; destroying them one by one
    // would search the body's fixture list and recompute its mass for every klot.
    walkAssembly(
        k, StartRule::Tested, [](const Klot* n) { return n->hasBody(); },
        [&set](Klot* n) {
            set.insert(n->body);
            n->body = nullptr;
            n->shape = nullptr;
        });
}

void setStatic(Klot* k, bool isStatic) {
    if (!k->hasBody()) {
        return;
    }
    k->body->SetAwake(true);
    k->body->SetType(isStatic ? b2_staticBody : b2_dynamicBody);
}
