#pragma once

#include "physics/pixel_point.h"

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <memory>

class b2Body;
class b2MouseJoint;
struct Klot;

// The one simulation world: a floor on the taskbar's top edge, a ceiling on the top of the
// screen and a wall beyond each side, stepped once per frame. It also owns the drag joint.
struct PhysicsWorld {
    std::unique_ptr<b2World> world;
    b2MouseJoint* mouseJoint = nullptr;
    b2Body* groundBody = nullptr;
    b2Vec2 dragTarget{0.0f, 0.0f};
    b2Vec2 gravity{0.0f, 0.0f};
    bool debugDrawOn = false;

    // Builds the world and its bounds from the overlay's screen size and the taskbar the
    // platform reports. Gravity starts off. Calling it again replaces the world.
    void create();
    void updateDragTarget();
    // Advances by frameTime, at most 1/30 s.
    void step();
    void stepBy(float seconds);

    void setGravity(float y);
    void toggleGravity();
    bool isGravityOn() const;
    void setDebugDraw(bool on);
    void toggleDebugDraw();
    bool isDebugDrawOn() const;

    // A dynamic body with fixed rotation at the origin; the caller places it.
    b2Body* createBody();
    void destroyBody(b2Body* body);

    // The anchor klot of the assembly under (x, y) metres, with a drag joint on its body;
    // null over nothing, over a bound, or while a joint exists.
    Klot* pick(b2Vec2 point);
    void setDragTarget(b2Vec2 point);
    void releaseDrag();

    // Outlines every shape over the frame when the overlay is on.
    void drawDebug();

private:
    // Box2D 2.4 destroys a body's joints with it; this keeps mouseJoint from dangling.
    struct JointWatch : b2DestructionListener {
        PhysicsWorld* owner = nullptr;
        void SayGoodbye(b2Joint* joint) override;
        void SayGoodbye(b2Fixture*) override {}
    };
    JointWatch jointWatch;
};

extern PhysicsWorld physics;

// Pixels of taskbar that the floor stands on: only a taskbar along the bottom edge counts.
struct ScreenRect;
int32_t floorHeightForTaskbar(const ScreenRect& taskbar, int32_t screenWidth, int32_t screenHeight);
