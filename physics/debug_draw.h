#pragma once

#include <box2d/b2_draw.h>

#include <cstdint>

// The 0x00BBGGRR colour value of a Box2D colour: each channel times 255, truncated toward
// zero and held to 0..255.
uint32_t colourValue(const b2Color& colour);

// Box2D's debug drawing into the overlay's frame and depth buffers, with the raster line and
// circle. Solid polygons (every shape of this world) are outlined at a depth above every
// klot's; everything else at depth 0, so only over pixels no klot has claimed this frame.
// Nothing is filled.
struct OverlayDebugDraw : b2Draw {
    static constexpr uint32_t SOLID_POLYGON_DEPTH = 0xFFFFD8F0u;

    void DrawPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    // Box2D 2.4 hands the vertices already in world coordinates.
    void DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount, const b2Color& color) override;
    void DrawCircle(const b2Vec2& center, float radius, const b2Color& color) override;
    void DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2& axis,
                         const b2Color& color) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) override;
    void DrawTransform(const b2Transform&) override {}
    void DrawPoint(const b2Vec2&, float, const b2Color&) override {}
};
