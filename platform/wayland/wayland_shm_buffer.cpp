/*
 * Makes one shared-memory frame: an anonymous file is sized, mapped for drawing and offered to the
 * compositor as a wl_buffer over the same pages. When the file cannot be made, sized or mapped,
 * buffer_ stays null, so valid() has to be asked first. After attached() the buffer counts as busy
 * until onRelease clears it.
 */
#include "platform/wayland/wayland_shm_buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <utility>

ShmBuffer::ShmBuffer(wl_shm* shm, int32_t width, int32_t height, std::function<void()> released)
    : width_(width),
      height_(height),
      bytes_(static_cast<size_t>(width) * height * 4),
      released_(std::move(released)) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const int file = memfd_create("klotterin-frame", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0) {
        return;
    }
    if (ftruncate(file, static_cast<off_t>(bytes_)) == 0) {
        void* mapped = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        if (mapped != MAP_FAILED) {
            pixels_ = static_cast<uint8_t*>(mapped);
            // The compositor maps the file too: a size that cannot shrink under it.
            fcntl(file, F_ADD_SEALS, F_SEAL_SHRINK);
            wl_shm_pool* pool = wl_shm_create_pool(shm, file, static_cast<int32_t>(bytes_));
            buffer_ =
                wl_shm_pool_create_buffer(pool, 0, width, height, stride(), WL_SHM_FORMAT_ARGB8888);
            // The wl_buffer keeps the pool's memory alive on the compositor's side, so the pool
            // can go at once.
            wl_shm_pool_destroy(pool);
            static const wl_buffer_listener listener{onRelease};
            wl_buffer_add_listener(buffer_, &listener, this);
        }
    }
    // The mapping outlives the descriptor, and libwayland has queued its own duplicate for the
    // compositor.
    close(file);
}

ShmBuffer::~ShmBuffer() {
    if (buffer_ != nullptr) {
        wl_buffer_destroy(buffer_);
    }
    if (pixels_ != nullptr) {
        munmap(pixels_, bytes_);
    }
}

void ShmBuffer::onRelease(void* data, wl_buffer*) {
    auto* self = static_cast<ShmBuffer*>(data);
    self->busy_ = false;
    self->released_();
}
