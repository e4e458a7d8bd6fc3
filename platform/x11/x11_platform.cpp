/*
 * Passes each changed rectangle of a frame tile to the overlay.
 */
#include "platform/x11/x11_platform.h"

#include "platform/x11/x11_overlay.h"

void X11Platform::presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) {
    overlay_.present(tile, frame, changed);
}
