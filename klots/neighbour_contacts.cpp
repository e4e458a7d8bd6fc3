#include "klots/neighbour_contacts.h"

#include "klots/klot.h"
#include "physics/pixel_point.h"

#include <box2d/b2_body.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>

#include <cmath>

namespace {

// Faces closer than the grid step less half a pixel overlap.
constexpr float FACE_WIDTH = (GRID_X - 0.5f) * METRES_PER_PIXEL;
constexpr float FACE_HEIGHT = (GRID_Y - 0.5f) * METRES_PER_PIXEL;

bool isKlot(b2Fixture* f) {
    return f->GetBody()->GetUserData().pointer != 0;
}

}  // namespace

bool NeighbourContacts::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!b2ContactFilter::ShouldCollide(a, b)) {
        return false;
    }
    if (!isKlot(a) || !isKlot(b)) {
        return true;
    }
    const b2AABB& boxA = a->GetAABB(0);
    const b2AABB& boxB = b->GetAABB(0);
    if (!b2TestOverlap(boxA, boxB)) {
        return true;
    }
    const b2Vec2 apart = boxA.GetCenter() - boxB.GetCenter();
    return std::fabs(apart.x) < FACE_WIDTH && std::fabs(apart.y) < FACE_HEIGHT;
}
