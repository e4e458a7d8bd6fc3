#pragma once

#include "physics/pixel_point.h"

#include <cstddef>
#include <cstdint>
#include <functional>

struct wl_buffer;
struct wl_shm;

// One ARGB buffer in shared memory that the compositor reads: a file of the program's own
// (memfd), mapped here, handed over as a wl_buffer. While the compositor holds it (from an
// attach until its release) the program does not write into it. The premultiplied BGRA
// rows of the frame are ARGB8888 on a little-endian client.
class ShmBuffer {
public:
    // A buffer of this size; valid() is false when the memory could not be had.
    ShmBuffer(wl_shm* shm, int32_t width, int32_t height, std::function<void()> released);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    bool valid() const { return buffer_ != nullptr; }
    wl_buffer* buffer() const { return buffer_; }
    bool busy() const { return busy_; }
    // Handed to the compositor: busy until it releases it.
    void attached() { busy_ = true; }
    uint8_t* pixels() const { return pixels_; }
    int32_t stride() const { return width_ * 4; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // What changed on screen since this buffer was last written: the next write copies it too.
    ScreenRect stale;

private:
    static void onRelease(void* data, wl_buffer* buffer);

    int32_t width_;
    int32_t height_;
    size_t bytes_;
    uint8_t* pixels_ = nullptr;
    wl_buffer* buffer_ = nullptr;
    bool busy_ = false;
    // Called when the compositor gives the buffer back.
    std::function<void()> released_;
};
