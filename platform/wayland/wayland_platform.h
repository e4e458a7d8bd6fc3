#pragma once

#include "platform/linux/linux_platform.h"

class WaylandShell;

// The services of the seam on Wayland: the frame goes to the overlay's surfaces, the rest is
// what every Linux shell shares.
class WaylandPlatform final : public LinuxPlatform {
public:
    explicit WaylandPlatform(WaylandShell& shell) : shell_(shell) {}

    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;

private:
    WaylandShell& shell_;
};
