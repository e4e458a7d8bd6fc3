#pragma once

#include "physics/pixel_point.h"

#include <cstdint>
#include <vector>

// A top-down 32-bit image of premultiplied blue, green, red, alpha bytes. On Windows the
// pixels belong to the shell's DIB section; elsewhere to the overlay's own storage.
struct FrameBuffer {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* bits = nullptr;
};

// The portable half of the overlay window: the screen size measured at set-up, the frame
// buffer the renderer writes and the depth buffer (larger is nearer, 0 is empty). The
// Windows handles live in the shell. Colours are 0x00BBGGRR values.
struct OverlayWindow {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    FrameBuffer frame;
    std::vector<uint32_t> depth;

    // Takes the measured screen size and allocates a zeroed depth buffer for it.
    void measureScreen(int32_t width, int32_t height);
    // Points the frame buffer at the shell's pixel memory (screenWidth x screenHeight x 4).
    void attachFrame(uint8_t* bits);
    // Gives the frame buffer storage of its own, for builds without a DIB section.
    void allocateFrame();
    // Zeroes the frame's pixels and the depth buffer, all of them or those inside area
    // (which must lie inside the frame).
    void clear();
    void clear(const ScreenRect& area);

    // Raster primitives. Every pixel is clipped and depth-tested on its own: callers may
    // pass any coordinates. Row 0 is never written.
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
