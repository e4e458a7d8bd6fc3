#pragma once

#include <box2d/b2_draw.h>

#include <cstdint>

struct OverlayWindow;
struct PhysicsWorld;

// The 0x00BBGGRR colour value of a Box2D colour: each channel times 255, truncated toward
// zero and held to 0..255.
uint32_t colourValue(const b2Color& colour);

// Box2D's debug drawing into the overlay's frame and depth buffers, with the raster line and
// circle. Solid polygons (every shape of this world) are outlined at a depth above every
// klot's; everything else at depth 0, so only over pixels no klot has claimed this frame.
// Nothing is filled.
class OverlayDebugDraw : public b2Draw {
public:
    static constexpr uint32_t SOLID_POLYGON_DEPTH = 0xFFFFD8F0u;

    OverlayDebugDraw(OverlayWindow& window, int32_t screenHeight)
        : window_(window), screenHeight_(screenHeight) {}

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // Box2D 2.4 hands the vertices already in world coordinates.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform&) override {}
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}

private:
    void outline(const b2Vec2* vertices, int32 count, const b2Color& color, uint32_t depthValue);
    void circle(const b2Vec2& center, float radius, const b2Color& color);
    void segment(const b2Vec2& p1, const b2Vec2& p2, uint32_t colour, uint32_t depthValue);

    OverlayWindow& window_;
    int32_t screenHeight_;
};

// Outlines every shape of the world over the frame.
void drawDebugOverlay(OverlayWindow& window, PhysicsWorld& physics);
