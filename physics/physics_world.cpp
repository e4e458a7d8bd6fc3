#include "physics/physics_world.h"

#include "app/main_loop.h"
#include "app/overlay_window.h"
#include "platform/platform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_polygon_shape.h>

#include <algorithm>

PhysicsWorld physics;

namespace {

constexpr float MAX_TIME_STEP = 0.033333335f;
constexpr float GRAVITY_ON = -10.0f;
// Box2D 2.4's recommended iteration counts, its counterpart of four sub-steps.
constexpr int VELOCITY_ITERATIONS = 8;
constexpr int POSITION_ITERATIONS = 3;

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
    fixtureDef.friction = 0.3f;
    fixtureDef.density = 1.0f;
    body->CreateFixture(&fixtureDef);
    body->SetTransform(box.centre, 0.0f);
    return body;
}

}  // namespace

int32_t floorHeightForTaskbar(const ScreenRect& taskbar, int32_t screenWidth,
                              int32_t screenHeight) {
    const int32_t height = taskbar.bottom - taskbar.top;
    const int32_t width = taskbar.right - taskbar.left;
    // A taskbar docked to a side or the top is as tall as the screen or starts at its top
    // edge; standing the floor on it would put the floor at the top of the screen.
    const bool alongBottom =
        taskbar.top > 0 && taskbar.bottom >= screenHeight && width >= screenWidth / 2;
    if (!alongBottom || height <= 0 || height >= screenHeight) {
        return 0;
    }
    return height;
}

// Klots must not hold bodies of a world being replaced: clear the store first.
void PhysicsWorld::create() {
    releaseDrag();
    world = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
    jointWatch.owner = this;
    world->SetDestructionListener(&jointWatch);
    mouseJoint = nullptr;
    gravity = {0.0f, 0.0f};
    dragTarget = {0.0f, 0.0f};

    const std::optional<ScreenRect> taskbarRect = platform::taskbarRect();
    const int32_t taskbar =
        taskbarRect ? floorHeightForTaskbar(*taskbarRect, overlay.screenWidth, overlay.screenHeight)
                    : 0;
    const auto w = static_cast<float>(overlay.screenWidth);
    const auto h = static_cast<float>(overlay.screenHeight);
    const auto t = static_cast<float>(taskbar);

    groundBody =
        createBound(*world, {w * 0.008333325f, 2.0f, {w * 0.00757575f, t * 0.0151515f - 2.0f}});
    createBound(*world, {w * 0.008333325f, 2.0f, {w * 0.00757575f, h * 0.0151515f + 2.0f}});
    createBound(*world, {2.0f, h * 0.008333325f, {-2.0f, h * 0.00757575f}});
    createBound(*world, {2.0f, h * 0.008333325f, {w * 0.0151515f + 2.0f, h * 0.00757575f}});
}

void PhysicsWorld::updateDragTarget() {
    if (mouseJoint != nullptr) {
        mouseJoint->SetTarget(dragTarget);
    }
}

void PhysicsWorld::step() {
    stepBy(frameTime);
}

void PhysicsWorld::stepBy(float seconds) {
    world->SetAllowSleeping(true);
    world->SetWarmStarting(true);
    world->SetContinuousPhysics(true);
    world->Step(std::min(seconds, MAX_TIME_STEP), VELOCITY_ITERATIONS, POSITION_ITERATIONS);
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
        }
    }
}

void PhysicsWorld::toggleGravity() {
    setGravity(gravity.y == 0.0f ? GRAVITY_ON : 0.0f);
}

bool PhysicsWorld::isGravityOn() const {
    return gravity.y != 0.0f;
}

void PhysicsWorld::setDebugDraw(bool on) {
    debugDrawOn = on;
}

void PhysicsWorld::toggleDebugDraw() {
    debugDrawOn = !debugDrawOn;
}

bool PhysicsWorld::isDebugDrawOn() const {
    return debugDrawOn;
}

b2Body* PhysicsWorld::createBody() {
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    bodyDef.fixedRotation = true;
    return world->CreateBody(&bodyDef);
}

void PhysicsWorld::destroyBody(b2Body* body) {
    world->DestroyBody(body);
}

void PhysicsWorld::JointWatch::SayGoodbye(b2Joint* joint) {
    if (joint == owner->mouseJoint) {
        owner->mouseJoint = nullptr;
    }
}
