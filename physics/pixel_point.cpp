#include "physics/pixel_point.h"

#include "app/overlay_window.h"

namespace {

// Truncation toward zero; a value no screen can hold (a body flung far away, or NaN) is held
// to a billion pixels, since converting it as it is would be undefined.
int32_t truncatedPixels(float metres) {
    constexpr float LIMIT = 1.0e9f;
    const float pixels = metres * PIXELS_PER_METRE;
    if (!(pixels > -LIMIT)) {
        return pixels != pixels ? 0 : -static_cast<int32_t>(LIMIT);
    }
    return pixels < LIMIT ? static_cast<int32_t>(pixels) : static_cast<int32_t>(LIMIT);
}

}  // namespace

PixelPoint PixelPoint::fromMetres(b2Vec2 metres) {
    return {truncatedPixels(metres.x), overlay.screenHeight - truncatedPixels(metres.y)};
}

b2Vec2 PixelPoint::toMetres() const {
    return {static_cast<float>(x) * METRES_PER_PIXEL,
            static_cast<float>(overlay.screenHeight - y) * METRES_PER_PIXEL};
}
