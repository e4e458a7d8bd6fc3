#include "klots/neighbour_contacts.h"

#include "klots/klot.h"
#include "physics/pixel_point.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>

namespace {

constexpr float STEP_X = GRID_X * METRES_PER_PIXEL;
constexpr float STEP_Y = GRID_Y * METRES_PER_PIXEL;
// How far from a grid place a klot still counts as on it.
constexpr float ON_THE_GRID = 1.0f * METRES_PER_PIXEL;

// 0 or one grid step apart, give or take ON_THE_GRID.
bool onTheGrid(float apart, float step) {
    return apart < ON_THE_GRID || std::fabs(apart - step) < ON_THE_GRID;
}

bool isKlot(b2Fixture* f) {
    return f->GetBody()->GetUserData().pointer != 0;
}

}  // namespace

bool NeighbourContacts::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    if (!b2ContactFilter::ShouldCollide(a, b)) {
        return false;
    }
    if (!isKlot(a) || !isKlot(b) || a->GetBody()->GetWorld()->GetGravity().y != 0.0f) {
        return true;
    }
    // Neighbours on one grid: beside, above, below or diagonal, never on the same place.
    const b2Vec2 apart = a->GetAABB(0).GetCenter() - b->GetAABB(0).GetCenter();
    const float dx = std::fabs(apart.x);
    const float dy = std::fabs(apart.y);
    const bool neighbours =
        onTheGrid(dx, STEP_X) && onTheGrid(dy, STEP_Y) && (dx > ON_THE_GRID || dy > ON_THE_GRID);
    return !neighbours;
}
