#pragma once

#include "physics/pixel_point.h"

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>

class b2Body;
class b2Fixture;

// Linked neighbours sit on a grid of GRID_X by GRID_Y pixels.
constexpr int32_t GRID_X = 15;
constexpr int32_t GRID_Y = 18;

enum class DragState : int32_t { Normal = 0, Lifted = 1, Carried = 2 };

// One toy brick: a 15 x 18 pixel front face whose top-left pixel is pos. Links to the four
// neighbours never own; the store owns every klot.
struct Klot {
    PixelPoint pos;
    // Where the klot is drawn and where a new body is placed; differs from pos only while
    // a snap preview shows the dragged assembly elsewhere.
    PixelPoint drawPos;
    // Meaningful on an assembly's anchor: while a snap preview shows the assembly, its positions
    // stay there and do not follow the body.
    bool pinnedToPreview = false;
    DragState dragState = DragState::Normal;
    uint32_t color = 0;
    b2Body* body = nullptr;
    b2Fixture* shape = nullptr;
    // The klot's point relative to the body's origin, in metres.
    b2Vec2 bodyOffset{0.0f, 0.0f};
    Klot* left = nullptr;
    Klot* right = nullptr;
    Klot* above = nullptr;
    Klot* below = nullptr;
    // Snap candidates, meaningful from a snap search to its commit.
    Klot* snapAbove = nullptr;
    Klot* snapBelow = nullptr;

    static std::unique_ptr<Klot> create(int32_t x, int32_t y, uint32_t color);

    bool contains(int32_t x, int32_t y) const;
    bool hasBody() const { return body != nullptr; }
    // pos and drawPos where the body stands, on the grid of its assembly.
    void syncFromBody(int32_t screenHeight);
    bool isPinnedToPreview() const;
    void pinToPreview();
    void unpinFromPreview();
    // The klot whose pointer is its body's user data; null without a body.
    Klot* anchor() const;
};

// The anchor klot a body's user data names; null for a bound.
Klot* anchorOf(b2Body* body);
// The klot a shape of a klot's body was made for; null for a bound.
Klot* klotOf(b2Fixture* shape);

// Where a klot's point must be in the world for syncFromBody to read `face` back exactly,
// so that building a body for an assembly at rest does not move it. Exact for faces on
// the screen; off its left or top edge the conversions' truncation toward zero can lose a
// pixel.
b2Vec2 bodyPointFor(PixelPoint face, int32_t screenHeight);
