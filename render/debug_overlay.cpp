/*
 * Draws the physics world's shapes as outlines through callbacks from Box2D. drawDebugOverlay
 * lends the world a drawer for one DebugDraw call; the callbacks turn metres into pixels and
 * colours into packed values, then use the window's line and circle primitives. The depth value
 * each callback passes on decides which pixels its outline may take.
 */
#include "render/debug_overlay.h"

#include "physics/physics_world.h"
#include "physics/pixel_point.h"
#include "render/overlay_window.h"
#include "render/raster.h"

namespace {

uint32_t channel(float c) {
    return channelByte(c * 255.0f);
}

// Radii of any size or a NaN become a defined pixel radius.
int32_t pixelRadius(float metres) {
    const float pixels = metres * PIXELS_PER_METRE;
    // The bounds are the largest floats below 2^31 in size, so the cast below cannot overflow. The
    // test is negated because a NaN fails every comparison and so ends up here too.
    if (!(pixels > -2147483520.0f && pixels < 2147483520.0f)) {
        return 0;
    }
    return static_cast<int32_t>(pixels);
}

}  // namespace

uint32_t colourValue(const b2Color& colour) {
    // Red takes the low byte: r = 1, g = 0.5, b = 0 gives 255 | 127 << 8, which is 0x007FFF.
    return channel(colour.r) | (channel(colour.g) << 8) | (channel(colour.b) << 16);
}

void OverlayDebugDraw::segment(const b2Vec2& p1, const b2Vec2& p2, uint32_t colour,
                               uint32_t depthValue) {
    const PixelPoint a = PixelPoint::fromMetres(p1, screenHeight_);
    const PixelPoint b = PixelPoint::fromMetres(p2, screenHeight_);
    window_.drawLine(a.x, a.y, b.x, b.y, colour, depthValue, 1.0f);
}

void OverlayDebugDraw::outline(const b2Vec2* vertices, int32 count, const b2Color& color,
                               uint32_t depthValue) {
    const uint32_t colour = colourValue(color);
    for (int32 i = 0; i < count; ++i) {
        // The remainder closes the outline: 4 vertices give 0-1, 1-2, 2-3 and 3-0. A count of 0
        // never gets here, so nothing is divided by zero.
        segment(vertices[i], vertices[(i + 1) % count], colour, depthValue);
    }
}

void OverlayDebugDraw::circle(const b2Vec2& center, float radius, const b2Color& color) {
    const PixelPoint c = PixelPoint::fromMetres(center, screenHeight_);
    // Solid circles come through here as well, so they are drawn at depth 0, unlike solid
    // polygons.
    window_.drawCircle(c.x, c.y, pixelRadius(radius), colourValue(color), 0, 1.0f);
}

void OverlayDebugDraw::DrawPolygon(const b2Vec2* vertices, int32 vertexCount,
                                   const b2Color& color) {
    outline(vertices, vertexCount, color, 0);
}

void OverlayDebugDraw::DrawSolidPolygon(const b2Vec2* vertices, int32 vertexCount,
                                        const b2Color& color) {
    outline(vertices, vertexCount, color, SOLID_POLYGON_DEPTH);
}

void OverlayDebugDraw::DrawCircle(const b2Vec2& center, float radius, const b2Color& color) {
    circle(center, radius, color);
}

void OverlayDebugDraw::DrawSolidCircle(const b2Vec2& center, float radius, const b2Vec2&,
                                       const b2Color& color) {
    circle(center, radius, color);
}

void OverlayDebugDraw::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& color) {
    segment(p1, p2, colourValue(color), 0);
}

void drawDebugOverlay(OverlayWindow& window, PhysicsWorld& physics) {
    if (!physics.world) {
        return;
    }
    OverlayDebugDraw drawer(window, physics.bottomEdge());
    drawer.SetFlags(b2Draw::e_shapeBit);
    physics.world->SetDebugDraw(&drawer);
    physics.world->DebugDraw();
    // The drawer lives on this function's stack, so the world must let go of its pointer before
    // the return.
    physics.world->SetDebugDraw(nullptr);
}
