/*
 * Switches the calling thread's DPI awareness for an object's lifetime, through a system call
 * looked up once at run time.
 */
#ifdef _WIN32

#include "platform/win32/win32_physical_pixels.h"

namespace {

using SetContext = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);

SetContext setContext() {
    static const auto set = reinterpret_cast<SetContext>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    return set;
}

}  // namespace

PhysicalPixels::PhysicalPixels() {
    if (const SetContext set = setContext()) {
        previous_ = set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
}

PhysicalPixels::~PhysicalPixels() {
    // Null if the call is missing or refused the context; otherwise setContext() cannot be null
    // here.
    if (previous_ != nullptr) {
        setContext()(previous_);
    }
}

#endif  // _WIN32
