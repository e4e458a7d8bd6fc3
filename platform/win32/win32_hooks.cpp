#ifdef _WIN32

#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/win32/win32_shell.h"

#include <optional>

namespace {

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

// Esc pressed down (a key-down message, not a system key) ends the program from anywhere.
LRESULT CALLBACK keyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (nCode >= 0 && wParam == WM_KEYDOWN && key->vkCode == VK_ESCAPE) {
        PostQuitMessage(0);
        shell.scene->quit();
        return 1;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// A handled event that is not consumed goes on without the further hooks.
LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    if (const std::optional<PointerEvent> event = pointerEventFor(message)) {
        return shell.scene->onPointer(*event, cursorPosition()) ? 1 : 0;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

bool installHooks() {
    HMODULE module = GetModuleHandleA(nullptr);
    // Handles are not kept: both hooks live as long as the process.
    HHOOK keyboard = SetWindowsHookExA(WH_KEYBOARD_LL, keyboardHook, module, 0);
    HHOOK mouse = keyboard ? SetWindowsHookExA(WH_MOUSE_LL, mouseHook, module, 0) : nullptr;
    if (!keyboard || !mouse) {
        MessageBoxA(nullptr, "ok", "Unable to load function(s).", MB_OK);
        shell.scene->quit();
        return false;
    }
    return true;
}

#endif  // _WIN32
