#pragma once

#include "platform/linux/linux_platform.h"

class X11Overlay;

// The services of the seam: the present through the X11 overlay, the rest Linux's.
class X11Platform final : public LinuxPlatform {
public:
    explicit X11Platform(X11Overlay& overlay) : overlay_(overlay) {}

    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;

private:
    X11Overlay& overlay_;
};
