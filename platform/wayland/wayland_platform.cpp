/*
 * Forwards a tile's changed area to the shell; the buffer goes unused.
 */
#include "platform/wayland/wayland_platform.h"

#include "platform/wayland/wayland_shell.h"

void WaylandPlatform::presentFrame(size_t tile, const FrameBuffer&, const ScreenRect& changed) {
    shell_.presentTile(tile, changed);
}
