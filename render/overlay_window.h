#pragma once

#include "physics/pixel_point.h"

#include <cstdint>
#include <vector>

// A top-down 32-bit image of premultiplied blue, green, red, alpha bytes, in the overlay's own
// storage; a shell copies what changed into its own surface when it presents.
struct FrameBuffer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* bits = nullptr;
};

// The portable half of the overlay window, or of one tile of it: the frame buffer the
// renderer writes and the depth buffer of the same size (larger is nearer, 0 is empty). A tile
// holds the pixels of one rectangle of a larger frame (one monitor's); every drawing call takes
// the whole frame's pixels, so that a klot over two tiles is drawn alike in both. The system's
// handles live in the shell. Colours are 0x00BBGGRR values.
struct OverlayWindow {
    FrameBuffer frame;
    std::vector<uint32_t> depth;
    // The whole frame's pixel that the buffers' first one is, and the whole frame's size.
    PixelPoint origin;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;

    OverlayWindow() = default;
    // The frame points into the window's own storage: a copy would share it.
    OverlayWindow(const OverlayWindow&) = delete;
    OverlayWindow& operator=(const OverlayWindow&) = delete;
    OverlayWindow(OverlayWindow&&) = default;
    OverlayWindow& operator=(OverlayWindow&&) = default;

    // A screen of this size: zeroed frame and depth buffers for all of it.
    void resize(int32_t width, int32_t height);
    // Zeroed buffers for the tile's rectangle of a frame of this size.
    void resizeTile(int32_t wholeWidth, int32_t wholeHeight, const ScreenRect& tile);
    // The rectangle of the whole frame the buffers hold.
    ScreenRect area() const {
        return {origin.x, origin.y, origin.x + frame.width, origin.y + frame.height};
    }
    // Zeroes the frame's pixels and the depth buffer, all of them or those inside area
    // (which must lie inside the tile).
    void clear();
    void clear(const ScreenRect& area);

    // Raster primitives. Every pixel is clipped and depth-tested on its own: callers may
    // pass any coordinates. Row 0 of the whole frame is never written.
    void plot(int32_t x, int32_t y, uint32_t colour, uint32_t depthValue, float intensity);
    void drawHLine(int32_t x0, int32_t x1, int32_t y, uint32_t colour, uint32_t depthValue,
                   float intensity);
    void drawVLine(int32_t y0, int32_t y1, int32_t x, uint32_t colour, uint32_t depthValue,
                   float intensity);
    void fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                  uint32_t depthValue, float intensity);
    void drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                  uint32_t depthValue, float intensity);
    void drawCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour, uint32_t depthValue,
                    float intensity);
    void plotCirclePoints(int32_t cx, int32_t cy, int32_t x, int32_t y, uint32_t colour,
                          uint32_t depthValue, float intensity);

private:
    std::vector<uint8_t> ownPixels;
};
