#pragma once

#include <box2d/b2_math.h>

#include <unordered_map>

class b2Body;
class b2World;

// Whether the awake bodies went anywhere over the last stretch of simulated time. Box2D keeps
// solving a large pile whose contacts it never quite resolves: each body shakes back and forth
// by a pixel or so at speeds that never die away, but over half a second it stays where it was.
class MotionWindow {
public:
    // Every body counts as moving until it has been watched for a whole window.
    void reset();
    // After a step of `seconds`.
    void observe(const b2World& world, float seconds);
    // Over the last whole window some awake body travelled further than two pixels, or became
    // awake during it.
    bool moved() const { return moved_; }

private:
    std::unordered_map<const b2Body*, b2Vec2> start_;
    float elapsed_ = 0.0f;
    bool moved_ = true;
};
