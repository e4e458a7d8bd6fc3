#pragma once

#ifdef _WIN32

#include <windows.h>

// While one lives, this thread measures windows and monitors in physical pixels (per-monitor
// aware, Windows 10 1607 and later): a process without DPI awareness is told rectangles scaled
// for it, which at 175 % miss a monitor's edge by a pixel. Where Windows cannot, nothing
// changes, and a monitor is unscaled there anyway.
class PhysicalPixels {
public:
    PhysicalPixels();
    ~PhysicalPixels();
    PhysicalPixels(const PhysicalPixels&) = delete;
    PhysicalPixels& operator=(const PhysicalPixels&) = delete;

private:
    DPI_AWARENESS_CONTEXT previous_ = nullptr;
};

#endif  // _WIN32
