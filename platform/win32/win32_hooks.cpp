#ifdef _WIN32

#include "app/display_scale.h"
#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/win32/win32_shell.h"

#include <optional>

Win32Shell* hookedShell = nullptr;

namespace {

// The hook's points are physical; the overlay measured the screen in the pixels of the process.
PixelPoint overlayPoint(const Win32Shell& shell, POINT physical) {
    return logicalFromPhysical({physical.x, physical.y}, shell.displayDpi);
}

std::optional<PointerEvent> pointerEventFor(WPARAM message) {
    switch (message) {
        case WM_MOUSEMOVE:
            return PointerEvent::Move;
        case WM_LBUTTONDOWN:
            return PointerEvent::LeftDown;
        case WM_LBUTTONUP:
            return PointerEvent::LeftUp;
        case WM_RBUTTONDOWN:
            return PointerEvent::RightDown;
        case WM_RBUTTONUP:
            return PointerEvent::RightUp;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Esc pressed down (a key-down message, not a system key) ends the program from anywhere,
// unless a full-screen program has the foreground. A box or dialog open then is ended by the
// quit message, whose modal loop takes it; the tray menu's loop lets it pass, so the menu is
// closed as well.
LRESULT CALLBACK keyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
    Win32Shell& shell = *hookedShell;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (nCode >= 0 && wParam == WM_KEYDOWN && key->vkCode == VK_ESCAPE &&
        !fullScreenTakesInput(shell) && shell.scene->onEscape()) {
        PostQuitMessage(0);
        EndMenu();
        return 1;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// The event's own point: inside the hook the cursor position still holds the one before it.
// Every event not consumed goes on to the further hooks; with a full-screen program in front
// none is handled.
LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    Win32Shell& shell = *hookedShell;
    const std::optional<PointerEvent> event = pointerEventFor(message);
    if (code >= 0 && event && !fullScreenTakesInput(shell)) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        if (shell.scene->onPointer(*event, overlayPoint(shell, info->pt))) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Without a DPI element in its manifest the process measures a scaled display in unscaled
// pixels, while a low-level hook is told physical ones. Windows 8.1 and later map a point of
// the overlay to physical pixels, so its far corner gives the scale; elsewhere it is 100 %.
int measureDisplayDpi(const Win32Shell& shell, int32_t width, int32_t height) {
    using ToPhysical = BOOL(WINAPI*)(HWND, LPPOINT);
    const auto toPhysical = reinterpret_cast<ToPhysical>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "LogicalToPhysicalPointForPerMonitorDPI")));
    POINT corner{width - 1, height - 1};
    if (toPhysical == nullptr || width <= 0 || height <= 0 || !toPhysical(shell.hwnd, &corner)) {
        return DEFAULT_DPI;
    }
    const int dpi = MulDiv(DEFAULT_DPI, corner.x + 1, width);
    return dpi > 0 ? dpi : DEFAULT_DPI;
}

bool installHooks(Win32Shell& shell) {
    HMODULE module = GetModuleHandleW(nullptr);
    // Handles are not kept: both hooks live as long as the process.
    HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, module, 0);
    HHOOK mouse = keyboard ? SetWindowsHookExW(WH_MOUSE_LL, mouseHook, module, 0) : nullptr;
    if (!keyboard || !mouse) {
        MessageBoxW(nullptr, L"ok", L"Unable to load function(s).", MB_OK);
        shell.scene->quit();
        return false;
    }
    return true;
}

#endif  // _WIN32
