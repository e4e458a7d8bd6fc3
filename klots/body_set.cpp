#include "klots/body_set.h"

#include "physics/physics_world.h"

void BodySet::insert(b2Body* body) {
    if (seen.insert(body).second) {
        ordered.push_back(body);
    }
}

void BodySet::destroyAll(PhysicsWorld& world) {
    for (b2Body* body : ordered) {
        world.destroyBody(body);
    }
    ordered.clear();
    seen.clear();
}
