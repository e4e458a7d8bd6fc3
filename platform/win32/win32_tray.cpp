#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <cstring>

namespace {

void failureBox(const char* text) {
    MessageBoxA(shell.hwnd, text, "Error", MB_ICONERROR);
}

}  // namespace

bool setUpTaskbarButton() {
    // Stays initialised for the whole run; the file dialogs rely on it too.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&shell.taskbarList)))) {
        shell.taskbarList = nullptr;
        failureBox("Failed to initialize Taskbar interface");
        return false;
    }
    if (FAILED(shell.taskbarList->HrInit())) {
        failureBox("Failed to initialize Taskbar interface");
        return false;
    }

    if (!addThumbnailButton()) {
        failureBox("Failed to add Taskbar button");
    }
    return true;
}

bool addThumbnailButton() {
    if (!shell.taskbarList) {
        return false;
    }
    THUMBBUTTON button{};
    button.dwMask = static_cast<THUMBBUTTONMASK>(THB_ICON | THB_TOOLTIP | THB_FLAGS);
    button.iId = CMD_THUMB_GRAVITY;
    button.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(SMALL_ICON_ID));
    for (size_t i = 0; i < sizeof(shell.tipText) && shell.tipText[i] != '\0'; ++i) {
        button.szTip[i] = static_cast<wchar_t>(static_cast<unsigned char>(shell.tipText[i]));
    }
    button.dwFlags = THBF_ENABLED;
    return SUCCEEDED(shell.taskbarList->ThumbBarAddButtons(shell.hwnd, 1, &button));
}

void releaseTaskbarList() {
    if (shell.taskbarList) {
        shell.taskbarList->Release();
        shell.taskbarList = nullptr;
    }
}

void addTrayIcon() {
    NOTIFYICONDATAA& icon = shell.trayIcon;
    icon = NOTIFYICONDATAA{};
    icon.cbSize = sizeof(NOTIFYICONDATAA);
    icon.hWnd = shell.hwnd;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_TRAY_NOTIFY;
    icon.hIcon = LoadIconA(shell.instance, MAKEINTRESOURCEA(SMALL_ICON_ID));
    static_assert(sizeof(icon.szTip) <= sizeof(shell.tipText), "the copy stays inside the text");
    std::memcpy(icon.szTip, shell.tipText, sizeof(icon.szTip));
    Shell_NotifyIconA(NIM_ADD, &icon);
}

void removeTrayIcon() {
    Shell_NotifyIconA(NIM_DELETE, &shell.trayIcon);
}

// Built anew on every click, so the gravity and overlay labels show the current state.
void showTrayMenu() {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(*shell.scene, items);
    shell.popupMenu = CreatePopupMenu();
    for (const MenuItem& item : items) {
        if (item.id == 0) {
            AppendMenuW(shell.popupMenu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(shell.popupMenu, MF_STRING, item.id, item.label);
        }
    }
    POINT cursor{};
    GetPhysicalCursorPos(&cursor);
    // Without the foreground a tray menu neither takes keys nor closes on a click elsewhere;
    // the posted message lets it close at once after a choice.
    SetForegroundWindow(shell.hwnd);
    TrackPopupMenu(shell.popupMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, shell.hwnd, nullptr);
    PostMessageW(shell.hwnd, WM_NULL, 0, 0);
    DestroyMenu(shell.popupMenu);
    shell.popupMenu = nullptr;
}

#endif  // _WIN32
