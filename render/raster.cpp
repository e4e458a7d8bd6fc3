#include "render/raster.h"
#include "render/overlay_window.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// Everything one primitive call needs, worked out once: where it may write, in the whole
// frame's pixels, and the four bytes that every pixel of the call receives.
struct Pen {
    uint8_t* bits = nullptr;
    ptrdiff_t stride = 0;
    uint32_t* depth = nullptr;
    ptrdiff_t depthStride = 0;
    // The tile's first pixel, and the columns and rows it may write: [left, right) and
    // [top, bottom), row 0 of the whole frame left out.
    int64_t originX = 0;
    int64_t originY = 0;
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    uint32_t depthValue = 0;
    // Blue, green, red, alpha in memory order, as one word: assembled from separate byte
    // stores it would cost a failed store-to-load forwarding on every call.
    uint32_t word = 0;

    Pen(OverlayWindow& window, uint32_t colour, uint32_t depthValue_, float intensity)
        : depthValue(depthValue_) {
        if (!frameDrawable(window)) {
            return;
        }
        const FrameBuffer& frame = window.frame;
        bits = frame.bits;
        stride = frame.stride;
        depth = window.depth.data();
        depthStride = window.frame.width;
        originX = window.origin.x;
        originY = window.origin.y;
        left = originX;
        top = std::max<int64_t>(originY, 1);
        right = originX + frame.width;
        bottom = originY + frame.height;
        word = pixelWord(colour, intensity);
    }

    // Row 0 is never written; column 0 is.
    bool inside(int64_t x, int64_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }

    uint32_t* depthAt(int64_t x, int64_t y) const {
        return depth + (y - originY) * depthStride + (x - originX);
    }
    uint8_t* pixelAt(int64_t x, int64_t y) const {
        return bits + (y - originY) * stride + 4 * (x - originX);
    }

    // The depth test and the write, for a pixel already known to be inside.
    void write(int64_t x, int64_t y) const {
        uint32_t& stored = *depthAt(x, y);
        if (stored > depthValue) {
            return;
        }
        stored = depthValue;
        std::memcpy(pixelAt(x, y), &word, 4);
    }

    // The same, without a branch: a pixel that fails the depth test is stored back as it
    // was. For runs, where the outcomes vary along the run.
    void blend(uint32_t* d, uint8_t* p) const {
        const uint32_t old = *d;
        const bool pass = old <= depthValue;
        *d = pass ? depthValue : old;
        uint32_t pixel;
        std::memcpy(&pixel, p, 4);
        pixel = pass ? word : pixel;
        std::memcpy(p, &pixel, 4);
    }

    void plot(int64_t x, int64_t y) const {
        if (inside(x, y)) {
            write(x, y);
        }
    }

    // The columns of a horizontal run that lie in the tile, worked out once for the run:
    // the same pixels as clipping each one.
    bool clipColumns(int64_t x0, int64_t x1, int64_t& first, int64_t& last) const {
        first = std::max<int64_t>(x0, left);
        last = std::min<int64_t>(x1, right - 1);
        return first <= last;
    }

    // The depth test and the write along columns first..last of row y, both inside.
    void span(int64_t first, int64_t last, int64_t y) const {
        uint32_t* d = depthAt(first, y);
        uint8_t* p = pixelAt(first, y);
        for (int64_t i = 0; i <= last - first; ++i) {
            blend(d + i, p + 4 * i);
        }
    }

    // No pixel of a shape inside this box (ends included) can land in the tile otherwise.
    bool boxMisses(int64_t boxLeft, int64_t boxTop, int64_t boxRight, int64_t boxBottom) const {
        return boxRight < left || boxLeft >= right || boxBottom < top || boxTop >= bottom;
    }
};

}  // namespace

void OverlayWindow::plot(int32_t x, int32_t y, uint32_t colour, uint32_t depthValue,
                         float intensity) {
    Pen(*this, colour, depthValue, intensity).plot(x, y);
}

void OverlayWindow::drawHLine(int32_t x0, int32_t x1, int32_t y, uint32_t colour,
                              uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    int64_t first = 0;
    int64_t last = 0;
    if (y >= pen.top && y < pen.bottom && pen.clipColumns(x0, x1, first, last)) {
        pen.span(first, last, y);
    }
}

void OverlayWindow::drawVLine(int32_t y0, int32_t y1, int32_t x, uint32_t colour,
                              uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    if (x < pen.left || x >= pen.right) {
        return;
    }
    const int64_t first = std::max<int64_t>(y0, pen.top);
    const int64_t last = std::min<int64_t>(y1, pen.bottom - 1);
    for (int64_t y = first; y <= last; ++y) {
        pen.blend(pen.depthAt(x, y), pen.pixelAt(x, y));
    }
}

void OverlayWindow::fillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                             uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    int64_t firstX = 0;
    int64_t lastX = 0;
    if (!pen.clipColumns(x0, x1, firstX, lastX)) {
        return;
    }
    // Each pixel is visited once with the same values, so rows in memory order give the
    // same result as the column order and run along the cache lines.
    const int64_t firstY = std::max<int64_t>(y0, pen.top);
    const int64_t lastY = std::min<int64_t>(y1, pen.bottom - 1);
    for (int64_t y = firstY; y <= lastY; ++y) {
        pen.span(firstX, lastX, y);
    }
}

void OverlayWindow::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour,
                             uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    // Every pixel of the line lies in the box of its ends; the error terms need 64 bits for
    // ends far apart.
    if (pen.boxMisses(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1))) {
        return;
    }
    const int64_t dx = x1 > x0 ? int64_t{x1} - x0 : int64_t{x0} - x1;
    const int64_t dy = -(y1 > y0 ? int64_t{y1} - y0 : int64_t{y0} - y1);
    const int32_t sx = x0 < x1 ? 1 : -1;
    const int32_t sy = y0 < y1 ? 1 : -1;
    int64_t err = dx + dy;
    int32_t x = x0;
    int32_t y = y0;
    for (;;) {
        pen.plot(x, y);
        if (x == x1 && y == y1) {
            return;
        }
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void OverlayWindow::plotCirclePoints(int32_t cx, int32_t cy, int32_t x, int32_t y, uint32_t colour,
                                     uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    const int64_t X = x;
    const int64_t Y = y;
    const int64_t CX = cx;
    const int64_t CY = cy;
    if (x == 0) {
        pen.plot(CX, CY + Y);
        pen.plot(CX, CY - Y);
        pen.plot(CX + Y, CY);
        pen.plot(CX - Y, CY);
        return;
    }
    if (x > y) {
        return;
    }
    pen.plot(CX + X, CY + Y);
    pen.plot(CX - X, CY + Y);
    pen.plot(CX + X, CY - Y);
    pen.plot(CX - X, CY - Y);
    if (x < y) {
        pen.plot(CX + Y, CY + X);
        pen.plot(CX - Y, CY + X);
        pen.plot(CX + Y, CY - X);
        pen.plot(CX - Y, CY - X);
    }
}

void OverlayWindow::drawCircle(int32_t cx, int32_t cy, int32_t r, uint32_t colour,
                               uint32_t depthValue, float intensity) {
    const Pen pen(*this, colour, depthValue, intensity);
    const int64_t reach = r < 0 ? -int64_t{r} : int64_t{r};
    if (pen.boxMisses(cx - reach, cy - reach, cx + reach, cy + reach)) {
        return;
    }
    int64_t err = (5 - 4 * int64_t{r}) / 4;
    int64_t x = 0;
    int64_t y = r;
    plotCirclePoints(cx, cy, 0, r, colour, depthValue, intensity);
    if (r <= 0) {
        return;
    }
    while (x < y) {
        x += 1;
        if (err < 0) {
            err += 2 * x + 1;
        } else {
            y -= 1;
            err += 2 * (x - y) + 1;
        }
        plotCirclePoints(cx, cy, static_cast<int32_t>(x), static_cast<int32_t>(y), colour,
                         depthValue, intensity);
    }
}
