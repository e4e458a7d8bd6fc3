#include "physics/physics_world.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_mouse_joint.h>

namespace {

// The pick's filter: category 1, mask 0xFFFF, tested against each fixture's own filter.
constexpr uint16 PICK_CATEGORY = 0x0001;
constexpr uint16 PICK_MASK = 0xFFFF;
// Half the side of the box the point query starts from; TestPoint decides.
constexpr float QUERY_HALF_SIZE = 0.001f;
// The drag joint pulls like a spring of this frequency and damping ratio, with at most this
// force per kilogram of the held body: it follows the pointer within a few frames, barely
// overshooting, and can lift a body against gravity a hundred times over.
constexpr float DRAG_FREQUENCY = 5.0f;
constexpr float DRAG_DAMPING_RATIO = 0.7f;
constexpr float DRAG_FORCE_PER_KILOGRAM = 1000.0f;

struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    b2Body* pickedBody = nullptr;

    // Every fixture under the point is reported; the last one reported wins.
    bool ReportFixture(b2Fixture* fixture) override {
        const b2Filter& filter = fixture->GetFilterData();
        const bool passes =
            (filter.categoryBits & PICK_MASK) != 0 && (filter.maskBits & PICK_CATEGORY) != 0;
        if (passes && fixture->TestPoint(point)) {
            pickedBody = fixture->GetBody();
        }
        return true;
    }
};

bool isPickable(b2Body* body) {
    return body != nullptr && body->GetUserData().pointer != 0;
}

}  // namespace

b2Body* PhysicsWorld::pick(b2Vec2 point, b2Body* shown) {
    if (mouseJoint != nullptr) {
        return nullptr;
    }
    PointQuery query;
    query.point = point;
    b2AABB box;
    box.lowerBound = point - b2Vec2(QUERY_HALF_SIZE, QUERY_HALF_SIZE);
    box.upperBound = point + b2Vec2(QUERY_HALF_SIZE, QUERY_HALF_SIZE);
    world->QueryAABB(&query, box);

    b2Body* picked = query.pickedBody != nullptr && shown != nullptr ? shown : query.pickedBody;
    if (!isPickable(picked)) {
        return nullptr;
    }

    // Read before the body is made dynamic: a static body reports mass 0.
    b2MouseJointDef def;
    def.bodyA = groundBody;
    def.bodyB = picked;
    def.target = point;
    def.maxForce = DRAG_FORCE_PER_KILOGRAM * picked->GetMass();
    def.collideConnected = true;
    b2LinearStiffness(def.stiffness, def.damping, DRAG_FREQUENCY, DRAG_DAMPING_RATIO, groundBody,
                      picked);
    mouseJoint = static_cast<b2MouseJoint*>(world->CreateJoint(&def));
    picked->SetAwake(true);
    picked->SetType(b2_dynamicBody);
    picked->SetLinearDamping(0.0f);
    return picked;
}

void PhysicsWorld::setDragTarget(b2Vec2 point) {
    dragTarget = point;
}

// What the dragged body passed through meets it as anything else does from the next step on.
void PhysicsWorld::releaseDrag() {
    if (mouseJoint != nullptr) {
        mouseJoint->GetBodyB()->SetLinearDamping(freeDamping());
        world->DestroyJoint(mouseJoint);
        mouseJoint = nullptr;
    }
    contactRules.passing.clear();
}
