#ifdef _WIN32

#include "app/main_loop.h"
#include "klots/mouse_interaction.h"
#include "platform/platform.h"
#include "platform/win32/win32_shell.h"

LRESULT CALLBACK keyboardHook(int nCode, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    if (nCode >= 0 && isQuitKeyDown(static_cast<uint32_t>(wParam), key->vkCode)) {
        PostQuitMessage(0);
        running = false;
        return 1;
    }
    return CallNextHookEx(nullptr, nCode, wParam, lParam);
}

// The event data is not used: the decision takes the cursor as it is now.
LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    switch (handleMouseEvent(static_cast<uint32_t>(message), platform::cursorPosition())) {
        case HookAnswer::Swallow:
            return 1;
        case HookAnswer::Proceed:
            return 0;
        case HookAnswer::NextHook:
            break;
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
        running = false;
        return false;
    }
    return true;
}

#endif  // _WIN32
