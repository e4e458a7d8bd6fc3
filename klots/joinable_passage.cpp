#include "klots/joinable_passage.h"

#include "klots/klot.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>

namespace {

// More than a grid step apart, give or take a pixel: not beside each other.
constexpr float STACKED = (GRID_Y - 1) * METRES_PER_PIXEL;

float centreY(const b2Fixture* shape) {
    const auto* box = static_cast<const b2PolygonShape*>(shape->GetShape());
    return shape->GetBody()->GetWorldPoint(box->m_centroid).y;
}

}  // namespace

bool JoinablePassage::passesThrough(b2Fixture* dragged, b2Fixture* other) const {
    const Klot* k = klotOf(dragged);
    const Klot* o = klotOf(other);
    if (k == nullptr || o == nullptr || k->dragState != DragState::Lifted) {
        return false;
    }
    // The world's y grows upwards.
    const float above = centreY(other) - centreY(dragged);
    if (std::fabs(above) <= STACKED) {
        return false;
    }
    return above > 0.0f ? k->above == nullptr && o->below == nullptr
                        : k->below == nullptr && o->above == nullptr;
}
