#include "physics/pixel_point.h"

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

PixelPoint PixelPoint::fromMetres(b2Vec2 metres, int32_t screenHeight) {
    return {truncatedPixels(metres.x), screenHeight - truncatedPixels(metres.y)};
}

b2Vec2 PixelPoint::toMetres(int32_t screenHeight) const {
    return {static_cast<float>(x) * METRES_PER_PIXEL,
            static_cast<float>(screenHeight - y) * METRES_PER_PIXEL};
}
