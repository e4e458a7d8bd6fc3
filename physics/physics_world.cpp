#include "physics/physics_world.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_shape.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// The bounds are 1.1 screens long and 4 m thick, centred on the screen's edges.
constexpr float BOUND_HALF_LENGTH = METRES_PER_PIXEL * 0.55f;
constexpr float SCREEN_MIDDLE = METRES_PER_PIXEL * 0.5f;
constexpr float BOUND_HALF_THICKNESS = 2.0f;
// Box2D 2.4's counterpart of the four solver sub-steps a Box2D 3 step takes: its recommended
// 8 velocity iterations, and position iterations beyond its recommended 3. With 3, a pile of
// thousands never resolves its overlaps: its klots keep flowing apart and back by pixels for
// over a minute; with 10 it stands still within seconds, at about half as much again per step.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 10;
// A step only a little longer than a whole number of sub-steps, as the rounded 1/30 s is
// against 1/120 s, is not given another sub-step.
constexpr float SUB_STEP_TOLERANCE = 1.0e-3f;

struct BoundBox {
    float halfWidth;
    float halfHeight;
    b2Vec2 centre;
};

b2Body* createBound(b2World& world, const BoundBox& box) {
    b2BodyDef bodyDef;
    bodyDef.type = b2_staticBody;
    b2Body* body = world.CreateBody(&bodyDef);

    b2PolygonShape shape;
    shape.SetAsBox(box.halfWidth, box.halfHeight);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    fixtureDef.friction = FRICTION;
    fixtureDef.density = 1.0f;
    fixtureDef.filter.categoryBits = BOUND_CATEGORY;
    body->CreateFixture(&fixtureDef);
    body->SetTransform(box.centre, 0.0f);
    return body;
}

int subStepCount(float elapsed, float longest) {
    if (!(elapsed > longest)) {
        return 1;
    }
    return static_cast<int>(std::ceil(elapsed / longest - SUB_STEP_TOLERANCE));
}

}  // namespace

float longestSubStepFor(int32_t screenHeight) {
    const float fall = static_cast<float>(std::max(screenHeight, 1)) * METRES_PER_PIXEL;
    const float topSpeed = std::sqrt(2.0f * -GRAVITY_ON * fall);
    return std::min(LONGEST_SUB_STEP, 0.5f * SHORTEST_BODY_HEIGHT / topSpeed);
}

namespace {

// A solid down the whole right side of the bounds, as the rooms' right walls leave: the right
// wall itself then stands on its left edge.
bool isWholeRightWall(const ScreenRect& solid, const ScreenRect& bounds) {
    return solid.right == bounds.right && solid.top == bounds.top && solid.bottom == bounds.bottom;
}

// A solid across the whole bottom of the bounds up to the right wall, as a taskbar under every
// monitor leaves: the floor itself then stands on its top edge.
bool isWholeFloor(const ScreenRect& solid, const ScreenRect& bounds, int32_t wall) {
    return solid.left == bounds.left && solid.right == wall && solid.bottom == bounds.bottom;
}

}  // namespace

// The floor, the ceiling and a wall beyond each side are thick bounds around the outline, so
// nothing pushed through a thin solid escapes the world; every other solid is a static box of
// its own.
void PhysicsWorld::create(const PlayOutline& outline) {
    releaseDrag();
    world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    jointWatch.owner = this;
    world->SetDestructionListener(&jointWatch);
    contactRules.owner = this;
    contactRules.passing.clear();
    world->SetContactListener(&contactRules);
    mouseJoint = nullptr;
    gravity = {0.0f, 0.0f};
    dragTarget = {0.0f, 0.0f};
    motion_.reset();

    this->outline = outline;
    const ScreenRect& b = outline.bounds;
    const auto wall = std::find_if(outline.solids.begin(), outline.solids.end(),
                                   [&b](const ScreenRect& s) { return isWholeRightWall(s, b); });
    const int32_t wallLeft = wall == outline.solids.end() ? b.right : wall->left;
    const auto floor =
        std::find_if(outline.solids.begin(), outline.solids.end(),
                     [&b, wallLeft](const ScreenRect& s) { return isWholeFloor(s, b, wallLeft); });
    const int32_t floorHeight = floor == outline.solids.end() ? 0 : floor->bottom - floor->top;
    const auto w = static_cast<float>(b.width());
    const auto h = static_cast<float>(b.height());
    const auto t = static_cast<float>(floorHeight);
    const float midX = static_cast<float>(b.left) * METRES_PER_PIXEL + w * SCREEN_MIDDLE;
    const float left = static_cast<float>(b.left) * METRES_PER_PIXEL;
    const float right = static_cast<float>(wallLeft) * METRES_PER_PIXEL;
    constexpr float T = BOUND_HALF_THICKNESS;

    groundBody = createBound(*world, {w * BOUND_HALF_LENGTH, T, {midX, t * METRES_PER_PIXEL - T}});
    createBound(*world, {w * BOUND_HALF_LENGTH, T, {midX, h * METRES_PER_PIXEL + T}});
    createBound(*world, {T, h * BOUND_HALF_LENGTH, {left - T, h * SCREEN_MIDDLE}});
    createBound(*world, {T, h * BOUND_HALF_LENGTH, {right + T, h * SCREEN_MIDDLE}});
    for (auto solid = outline.solids.begin(); solid != outline.solids.end(); ++solid) {
        if (solid == floor || solid == wall) {
            continue;
        }
        const auto halfWidth = static_cast<float>(solid->right - solid->left) * 0.5f;
        const auto halfHeight = static_cast<float>(solid->bottom - solid->top) * 0.5f;
        const b2Vec2 centre{
            (static_cast<float>(solid->left) + halfWidth) * METRES_PER_PIXEL,
            (static_cast<float>(b.bottom - solid->bottom) + halfHeight) * METRES_PER_PIXEL};
        createBound(*world, {halfWidth * METRES_PER_PIXEL, halfHeight * METRES_PER_PIXEL, centre});
    }
}

bool PhysicsWorld::beyondBounds(b2Vec2 point) const {
    return std::none_of(
        outline.rooms.begin(), outline.rooms.end(), [this, point](const ScreenRect& r) {
            const float left = static_cast<float>(r.left) * METRES_PER_PIXEL;
            const float right = static_cast<float>(r.right) * METRES_PER_PIXEL;
            const float top = static_cast<float>(bottomEdge() - r.top) * METRES_PER_PIXEL;
            const float floor = static_cast<float>(bottomEdge() - r.bottom) * METRES_PER_PIXEL;
            return point.x >= left && point.x <= right && point.y <= top && point.y >= floor;
        });
}

void PhysicsWorld::updateDragTarget() {
    if (mouseJoint != nullptr) {
        mouseJoint->SetTarget(dragTarget);
    }
}

void PhysicsWorld::step(float seconds) {
    world->SetAllowSleeping(true);
    world->SetWarmStarting(true);
    world->SetContinuousPhysics(true);
    const float elapsed = std::min(seconds, MAX_TIME_STEP);
    const int count = subStepCount(elapsed, longestSubStepFor(outline.bounds.height()));
    for (int i = 0; i < count; ++i) {
        world->Step(elapsed / static_cast<float>(count), VELOCITY_ITERATIONS, POSITION_ITERATIONS);
    }
    motion_.observe(*world, elapsed);
}

bool PhysicsWorld::isResting() const {
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->IsAwake()) {
            return false;
        }
    }
    return true;
}

bool PhysicsWorld::isMoving() const {
    // Metres per second: a pixel each step at 60 Hz; what shakes in a pile stays far below.
    constexpr float FAST = METRES_PER_PIXEL * 60.0f;
    if (!world) {
        return false;
    }
    if (motion_.moved()) {
        return true;
    }
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->IsAwake() && body->GetLinearVelocity().LengthSquared() > FAST * FAST) {
            return true;
        }
    }
    return false;
}

void PhysicsWorld::sleepAll() {
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        body->SetAwake(false);
    }
}

namespace {

// The box of a fixture where its body stands, Box2D's skin included.
b2AABB boxOf(const b2Fixture* fixture) {
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, fixture->GetBody()->GetTransform(), 0);
    return box;
}

// Whether body lies on one of the standing bodies: a box of it over a box of the other, its
// bottom a little above the other's top or inside the other's upper half. A file's whole pixels
// leave resting boxes up to a pixel or two further apart or closer than Box2D's skin, in which
// it finds no touch; and a pile put to sleep can hold a box wedged pixels deep in another.
bool standsOnAny(const b2Body* body, const std::unordered_set<const b2Body*>& standing) {
    constexpr float NEAR = 3.0f * METRES_PER_PIXEL;
    for (const b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next) {
        if (!standing.contains(edge->other)) {
            continue;
        }
        const b2Contact* contact = edge->contact;
        const bool first = contact->GetFixtureA()->GetBody() == body;
        const b2AABB upper = boxOf(first ? contact->GetFixtureA() : contact->GetFixtureB());
        const b2AABB lower = boxOf(first ? contact->GetFixtureB() : contact->GetFixtureA());
        const float gap = upper.lowerBound.y - lower.upperBound.y;
        const float across = std::min(upper.upperBound.x, lower.upperBound.x) -
                             std::max(upper.lowerBound.x, lower.lowerBound.x);
        const bool onTop = upper.lowerBound.y >= lower.GetCenter().y;
        if (gap <= NEAR && onTop && across > 0.0f) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Box2D finds the contacts of new bodies only at a step: one of no time finds them.
void PhysicsWorld::sleepWhatStands() {
    if (!isGravityOn()) {
        sleepAll();
        return;
    }
    settleNewShapes();
    std::unordered_set<const b2Body*> standing{groundBody};
    for (bool more = true; more;) {
        more = false;
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
            if (body->GetType() == b2_dynamicBody && !standing.contains(body) &&
                standsOnAny(body, standing)) {
                standing.insert(body);
                more = true;
            }
        }
    }
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && standing.contains(body)) {
            body->SetAwake(false);
        }
    }
}

// Box2D does not wake sleeping bodies for a new gravity; klots resting in mid-air with
// gravity off would stay there when it is turned on.
void PhysicsWorld::setGravity(float y) {
    gravity = {0.0f, y};
    if (!world) {
        return;
    }
    world->SetGravity(gravity);
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody) {
            body->SetAwake(true);
            body->SetLinearDamping(freeDamping());
        }
        // A contact filter may decide by gravity: every pair is asked again.
        for (b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            f->Refilter();
        }
    }
}

void PhysicsWorld::toggleGravity() {
    setGravity(gravity.y == 0.0f ? GRAVITY_ON : 0.0f);
}

bool PhysicsWorld::isGravityOn() const {
    return gravity.y != 0.0f;
}

b2Body* PhysicsWorld::createBody() {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.fixedRotation = true;
    bodyDef.linearDamping = freeDamping();
    return world->CreateBody(&bodyDef);
}

float PhysicsWorld::freeDamping() const {
    return isGravityOn() ? 0.0f : DAMPING_WITHOUT_GRAVITY;
}

void PhysicsWorld::destroyBody(b2Body* body) {
    world->DestroyBody(body);
}

// A step of no time only finds the new shapes' contacts, which empties Box2D's list of them.
void PhysicsWorld::settleNewShapes() {
    world->Step(0.0f, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
}

void PhysicsWorld::ContactRules::BeginContact(b2Contact* contact) {
    b2MouseJoint* joint = owner->mouseJoint;
    if (joint == nullptr || owner->dragPassage == nullptr || !contact->IsTouching()) {
        return;
    }
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    const b2Body* dragged = joint->GetBodyB();
    if ((a->GetBody() == dragged && owner->dragPassage->passesThrough(a, b)) ||
        (b->GetBody() == dragged && owner->dragPassage->passesThrough(b, a))) {
        passing.insert(contact);
    }
}

void PhysicsWorld::ContactRules::EndContact(b2Contact* contact) {
    passing.erase(contact);
}

// Box2D enables every contact anew before it asks.
void PhysicsWorld::ContactRules::PreSolve(b2Contact* contact, const b2Manifold*) {
    if (passing.contains(contact)) {
        contact->SetEnabled(false);
    }
}

void PhysicsWorld::JointWatch::SayGoodbye(b2Joint* joint) {
    if (joint == owner->mouseJoint) {
        owner->mouseJoint = nullptr;
    }
}
