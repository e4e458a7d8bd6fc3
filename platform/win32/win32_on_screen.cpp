#ifdef _WIN32

#include "app/overlay_on_screen.h"
#include "platform/win32/win32_shell.h"

#include <dwmapi.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

ScreenRect screenRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

bool cloaked(HWND window) {
    DWORD value = 0;
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &value, sizeof(value))) &&
           value != 0;
}

// What shows of a window: its visible frame, without the invisible resize borders Windows 10
// and 11 count in its rectangle (about 7 pixels on three sides); the rectangle where DWM says
// nothing (Wine).
RECT visibleFrame(HWND window, const RECT& rect) {
    RECT frame{};
    if (SUCCEEDED(
            DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)))) {
        return frame;
    }
    return rect;
}

// Where a window that shows takes presses: visible, not minimised, not cloaked (Windows keeps
// hidden store apps so) and not click-through (WS_EX_TRANSPARENT); within its visible frame,
// and where it has a window region, within that.
void addWhereItTakesPresses(HWND window, std::vector<ScreenRect>& where) {
    RECT rect{};
    if (!IsWindowVisible(window) || IsIconic(window) ||
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0 ||
        !GetWindowRect(window, &rect) || cloaked(window)) {
        return;
    }
    const RECT frame = visibleFrame(window, rect);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window, region) == ERROR) {
        where.push_back(screenRect(frame));
    } else {
        // The region lies in the window's rectangle, from its corner.
        OffsetRgn(region, rect.left, rect.top);
        HRGN shown = CreateRectRgnIndirect(&frame);
        CombineRgn(region, region, shown, RGN_AND);
        DeleteObject(shown);
        std::vector<char> bytes(GetRegionData(region, 0, nullptr));
        auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
        if (!bytes.empty() && GetRegionData(region, static_cast<DWORD>(bytes.size()), data)) {
            const auto* rects = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i) {
                where.push_back(screenRect(rects[i]));
            }
        }
    }
    DeleteObject(region);
}

int tileOf(const Win32Shell& shell, HWND window) {
    for (size_t i = 0; i < shell.tiles.size(); ++i) {
        if (shell.tiles[i].window == window) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// Down the z-order from the top to the lowest of the overlay's windows: what lies above each
// tile's window may cover its klots. The other windows are measured in physical pixels, as the
// hook's points are; the tiles lie where the overlay placed them, in the frame's logical pixels.
void publishOnScreen(Win32Shell& shell) {
    OverlayOnScreen facts;
    facts.mainMinimized = IsIconic(shell.hwnd) != 0;
    facts.tiles.resize(shell.tiles.size());
    size_t found = 0;
    for (HWND window = GetTopWindow(nullptr); window != nullptr && found < facts.tiles.size();
         window = GetWindow(window, GW_HWNDNEXT)) {
        const int tile = tileOf(shell, window);
        if (tile < 0) {
            addWhereItTakesPresses(window, facts.windowsAbove);
            continue;
        }
        facts.tiles[static_cast<size_t>(tile)] = {shell.tiles[static_cast<size_t>(tile)].inFrame,
                                                  IsWindowVisible(window) != 0, cloaked(window),
                                                  facts.windowsAbove.size()};
        ++found;
    }
    // The overlay refuses minimising (a start "Run: Minimized", another program's doing): it is
    // shown again at once, without the activation.
    if (facts.mainMinimized) {
        ShowWindow(shell.hwnd, SW_SHOWNOACTIVATE);
        askForALook(shell);
    }
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    shell.onScreen = std::move(facts);
}

#endif  // _WIN32
