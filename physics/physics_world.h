#pragma once

#include "physics/pixel_point.h"
#include "physics/play_outline.h"

#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <memory>
#include <unordered_set>

class b2Body;
class b2Contact;
class b2Fixture;
class b2MouseJoint;

// The friction of every shape, the bounds' and the klots' alike.
constexpr float FRICTION = 0.3f;
// The gravity the switch turns on, in metres per second squared.
constexpr float GRAVITY_ON = -10.0f;
// The longest time one step simulates, however long the pass took: the world keeps up with
// real time through slow presents, but a machine that stalled does not throw it far ahead.
constexpr float MAX_TIME_STEP = 0.25f;
// The collision category of the floor, the ceiling and the walls, so that a shape can be
// made that they neither push nor hold.
constexpr uint16_t BOUND_CATEGORY = 0x0002;

// Without gravity nothing else stops what moves: every body but the dragged one is slowed by
// this much per second, so that a push or a throw ends at rest within a few seconds (one
// across the screen is down to a pixel a second in about two).
constexpr float DAMPING_WITHOUT_GRAVITY = 3.0f;

// The longest sub-step a step is cut into, on any screen.
constexpr float LONGEST_SUB_STEP = 1.0f / 120.0f;
// No body is shorter than this: a klot's box is 25.5 pixels tall.
constexpr float SHORTEST_BODY_HEIGHT = 25.5f * METRES_PER_PIXEL;

// The longest sub-step on a screen this many pixels high. Box2D 2.4 finds no contact between
// two moving bodies before they overlap, and a body found deep inside another may be pushed
// on through it or out sideways (seen from about three quarters of a box height on). So a
// body falling from the top of the screen moves at most half the shortest body's height in
// one sub-step.
float longestSubStepFor(int32_t screenHeight);

// Which shapes the dragged body passes through: asked as a shape of it begins to touch a shape
// of another body, the answer holds while they touch and the drag lasts. What the bodies stand
// for is the caller's to know.
class DragPassage {
public:
    virtual bool passesThrough(b2Fixture* dragged, b2Fixture* other) const = 0;

protected:
    ~DragPassage() = default;
};

// The simulation world of a screen of one or more monitors: a frame of bounds around them all,
// and solids where no monitor shows and below each monitor's floor (its work area's bottom
// edge). It also owns the drag joint. It knows
// nothing of klots: a body's user data is whatever the caller put there, 0 on the bounds.
struct PhysicsWorld {
    std::unique_ptr<b2World> world;
    b2MouseJoint* mouseJoint = nullptr;
    b2Body* groundBody = nullptr;
    b2Vec2 dragTarget{0.0f, 0.0f};
    b2Vec2 gravity{0.0f, 0.0f};
    // The screen the world spans: the one record of its size, which the scene's frame is made
    // to fit.
    PlayOutline outline;
    // Null: the dragged body passes through nothing.
    const DragPassage* dragPassage = nullptr;

    // Builds the world and its bounds for the outline. Gravity starts off. Calling it again
    // replaces the world: the caller must hold no bodies of the old one.
    void create(const PlayOutline& outline);
    // Pixels and metres convert about the bottom edge of the bounds: metres count up from it.
    int32_t bottomEdge() const { return outline.bounds.bottom; }
    void updateDragTarget();
    // Advances by the real seconds since the last step, at most MAX_TIME_STEP, in equal
    // sub-steps no longer than longestSubStepFor the screen.
    void step(float seconds);
    // No body is awake: a step would move nothing.
    bool isResting() const;
    // Some awake body moves faster than a pixel in a few seconds. Box2D keeps a body awake
    // while its position correction has not settled, even when it no longer moves.
    bool isMoving() const;
    // Puts every awake body to sleep, for a world that has stopped moving: Box2D would go
    // on solving the ones it keeps awake.
    void sleepAll();
    // Puts to sleep what a scene just laid out rests on: without gravity every body, with it
    // every body standing on the floor, on its own or on others that do. Box2D would push
    // apart what the file's whole pixels press together, by a pixel now and then; a body that
    // stands on nothing stays awake and falls, waking what it meets.
    void sleepWhatStands();

    void setGravity(float y);
    void toggleGravity();
    bool isGravityOn() const;

    // A dynamic body with fixed rotation at the origin; the caller places it.
    b2Body* createBody();
    void destroyBody(b2Body* body);
    // Box2D 2.4 destroys a body's shapes with a linear search of the shapes created since the
    // last step; with that list emptied first, tearing down a huge scene stays linear.
    void settleNewShapes();

    // The body under (x, y) metres whose user data is set, made dynamic and held by a new
    // drag joint; null over nothing, over a bound, or while a joint exists. Where bodies
    // overlap, the last one Box2D reports wins; but where the point lies on any body and the
    // caller names the body it shows there, that one is taken: boxes may reach beyond what
    // is drawn of them, over what is drawn of others.
    b2Body* pick(b2Vec2 point, b2Body* shown = nullptr);
    void setDragTarget(b2Vec2 point);
    void releaseDrag();

    b2Vec2 toMetres(PixelPoint pixels) const { return pixels.toMetres(bottomEdge()); }
    // Whether a point in metres lies in no room of the outline: beyond the bounds, in a solid
    // or below a floor.
    bool beyondBounds(b2Vec2 point) const;

private:
    // What every body but the dragged one is slowed by.
    float freeDamping() const;

    // The dragged body passes through what the drag passage names.
    struct ContactRules : b2ContactListener {
        PhysicsWorld* owner = nullptr;
        // The dragged body's contacts it passes through.
        std::unordered_set<const b2Contact*> passing;
        void BeginContact(b2Contact* contact) override;
        void EndContact(b2Contact* contact) override;
        void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    };
    ContactRules contactRules;
    // Box2D 2.4 destroys a body's joints with it; this keeps mouseJoint from dangling.
    struct JointWatch : b2DestructionListener {
        PhysicsWorld* owner = nullptr;
        void SayGoodbye(b2Joint* joint) override;
        void SayGoodbye(b2Fixture*) override {}
    };
    JointWatch jointWatch;
};
