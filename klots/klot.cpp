#include "klots/klot.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>

namespace {

// Margin of the depth drawn up and to the left of a face with no neighbour on that side.
constexpr int32_t DEPTH_MARGIN = 7;
// A resting body's point lies this far below the face's top edge on screen.
constexpr float BODY_RAISE = 3.75f;

// The middle of the metre interval that fromMetres truncates to n pixels, so that a grid
// step added in single precision still lands on the neighbour's pixel.
float metresForPixels(int32_t n) {
    const float half = n < 0 ? -0.5f : 0.5f;
    return (static_cast<float>(n) + half) / PIXELS_PER_METRE;
}

// The whole grid steps an offset in metres spans: the walk that placed the shapes added
// single-precision steps, so the offset is a whole number of them only to a few millionths.
int32_t gridSteps(float metres, int32_t step) {
    return static_cast<int32_t>(std::lround(metres * PIXELS_PER_METRE / static_cast<float>(step)));
}

}  // namespace

Klot* anchorOf(b2Body* body) {
    return reinterpret_cast<Klot*>(body->GetUserData().pointer);
}

Klot* klotOf(b2Fixture* shape) {
    return reinterpret_cast<Klot*>(shape->GetUserData().pointer);
}

b2Vec2 bodyPointFor(PixelPoint face, int32_t screenHeight) {
    // syncFromBody raises the body's pixel by BODY_RAISE and truncates toward zero.
    const int32_t bodyPixelY = face.y >= 0 ? face.y + 4 : face.y + 3;
    return {metresForPixels(face.x), metresForPixels(screenHeight - bodyPixelY)};
}

std::unique_ptr<Klot> Klot::create(int32_t x, int32_t y, uint32_t color) {
    auto klot = std::make_unique<Klot>();
    klot->pos = {x, y};
    klot->drawPos = {x, y};
    klot->color = color;
    return klot;
}

bool Klot::contains(int32_t x, int32_t y) const {
    const int32_t leftEdge = left == nullptr ? pos.x - DEPTH_MARGIN : pos.x;
    const int32_t topEdge = above == nullptr ? pos.y - DEPTH_MARGIN : pos.y;
    return x < pos.x + GRID_X && x > leftEdge && y < pos.y + GRID_Y && y > topEdge;
}

// The body's point is the anchor's, and every other klot of the body is read from it along
// the grid. A klot's own point, truncated on its own, lands a pixel off the grid when the body
// stands within a few millionths of a pixel of an edge; a load, which lays an assembly out on
// the grid, then showed it a pixel from where it was shown and saved.
void Klot::syncFromBody(int32_t screenHeight) {
    if (!hasBody() || !body->IsEnabled() || isPinnedToPreview()) {
        return;
    }
    const PixelPoint q = PixelPoint::fromMetres(body->GetPosition(), screenHeight);
    pos.x = q.x + gridSteps(bodyOffset.x, GRID_X) * GRID_X;
    pos.y = static_cast<int32_t>(static_cast<float>(q.y) - BODY_RAISE) -
            gridSteps(bodyOffset.y, GRID_Y) * GRID_Y;
    drawPos = pos;
}

Klot* Klot::anchor() const {
    // Each body's user data is the anchor itself, so this settles in at most two steps; the
    // bound keeps a corrupted chain from looping.
    const Klot* k = this;
    for (int hop = 0; hop < 4 && k->hasBody(); ++hop) {
        Klot* a = anchorOf(k->body);
        if (a == nullptr) {
            return nullptr;
        }
        if (a == k) {
            return a;
        }
        k = a;
    }
    return nullptr;
}

bool Klot::isPinnedToPreview() const {
    const Klot* a = anchor();
    return a != nullptr && a->pinnedToPreview;
}

void Klot::pinToPreview() {
    if (Klot* a = anchor()) {
        a->pinnedToPreview = true;
    }
}

void Klot::unpinFromPreview() {
    if (Klot* a = anchor()) {
        a->pinnedToPreview = false;
    }
}
