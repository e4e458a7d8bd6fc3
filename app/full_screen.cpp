#include "app/full_screen.h"

#include <cstdint>

namespace {

bool covers(const ScreenRect& outer, const ScreenRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

// The window's centre: a minimised window's lies far outside every monitor.
bool centredOn(const ScreenRect& window, const ScreenRect& monitor) {
    const int64_t twiceX = int64_t{window.left} + window.right;
    const int64_t twiceY = int64_t{window.top} + window.bottom;
    return twiceX >= 2 * int64_t{monitor.left} && twiceX < 2 * int64_t{monitor.right} &&
           twiceY >= 2 * int64_t{monitor.top} && twiceY < 2 * int64_t{monitor.bottom};
}

}  // namespace

bool coversAsFullScreen(const ForegroundFacts& foreground, const ScreenRect& monitor) {
    if (foreground.isDesktop || foreground.isOwn) {
        return false;
    }
    return covers(foreground.client, monitor) ||
           (foreground.statedFullScreen && centredOn(foreground.window, monitor)) ||
           (!foreground.hasCaption && covers(foreground.window, monitor));
}
