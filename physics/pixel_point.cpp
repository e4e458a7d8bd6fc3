#include "physics/pixel_point.h"

#include "app/overlay_window.h"

PixelPoint PixelPoint::fromMetres(b2Vec2 metres) {
    const auto px = static_cast<int32_t>(metres.x * PIXELS_PER_METRE);
    const auto py = static_cast<int32_t>(metres.y * PIXELS_PER_METRE);
    return {px, overlay.screenHeight - py};
}

b2Vec2 PixelPoint::toMetres() const {
    return {static_cast<float>(x) * METRES_PER_PIXEL,
            static_cast<float>(overlay.screenHeight - y) * METRES_PER_PIXEL};
}
