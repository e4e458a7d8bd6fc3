#include "physics/motion_window.h"

#include "physics/pixel_point.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

namespace {

constexpr float WINDOW_SECONDS = 0.5f;
constexpr float FURTHEST_STILL = 2.0f * METRES_PER_PIXEL;

}  // namespace

void MotionWindow::reset() {
    start_.clear();
    elapsed_ = 0.0f;
    moved_ = true;
}

void MotionWindow::observe(const b2World& world, float seconds) {
    elapsed_ += seconds;
    if (elapsed_ < WINDOW_SECONDS) {
        return;
    }
    bool moved = false;
    std::unordered_map<const b2Body*, b2Vec2> now;
    for (const b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() != b2_dynamicBody || !body->IsAwake()) {
            continue;
        }
        const b2Vec2 at = body->GetPosition();
        const auto start = start_.find(body);
        moved = moved || start == start_.end() ||
                (at - start->second).LengthSquared() > FURTHEST_STILL * FURTHEST_STILL;
        now.emplace(body, at);
    }
    start_.swap(now);
    moved_ = moved;
    elapsed_ = 0.0f;
}
