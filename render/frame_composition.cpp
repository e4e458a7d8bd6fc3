/*
 * Zeroes the frame's pixels, then draws the klots in store order and the physics debug drawing
 * after them.
 */
#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"

#include <cstddef>
#include <cstring>

void OverlayWindow::render() {
    if (frame.bits != nullptr && frame.width > 0 && frame.height > 0) {
        const auto rowBytes = static_cast<size_t>(frame.width) * 4u;
        // Only rows that lie back to back can be cleared in one go; otherwise each is cleared
        // alone and the bytes between rows stay untouched.
        if (static_cast<size_t>(frame.stride) == rowBytes) {
            std::memset(frame.bits, 0, rowBytes * static_cast<size_t>(frame.height));
        } else {
            for (int32_t row = 0; row < frame.height; ++row) {
                std::memset(frame.bits + static_cast<ptrdiff_t>(row) * frame.stride, 0, rowBytes);
            }
        }
    }
    store.draw();
    physics.drawDebug();
}

// In store order: at equal depth the later klot wins.
void KlotStore::draw() const {
    for (const auto& klot : klots) {
        klot->draw();
    }
}
