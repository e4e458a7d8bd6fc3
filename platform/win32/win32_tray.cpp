#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <commctrl.h>

#include <cstring>

namespace {

void failureBox(const Win32Shell& shell, const wchar_t* text) {
    MessageBoxW(shell.hwnd, text, L"Error", MB_ICONERROR);
}

// The longest a shell keeps a balloon, with the wait before it shows: Wine's 30 s and 2 s.
constexpr DWORD BALLOON_LONGEST_MS = 35000;

bool hasClass(HWND window, const wchar_t* name) {
    wchar_t found[64]{};
    return window != nullptr && GetClassNameW(window, found, ARRAYSIZE(found)) > 0 &&
           lstrcmpiW(found, name) == 0;
}

// A balloon of the taskbar's tray (a tooltip drawn as a balloon, owned by the taskbar) under
// the point. Windows 10 and 11 show notices as toasts, which are none.
bool trayBalloonAt(POINT point) {
    HWND window = WindowFromPoint(point);
    return hasClass(window, TOOLTIPS_CLASSW) &&
           (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0 &&
           hasClass(GetWindow(window, GW_OWNER), L"Shell_TrayWnd");
}

// A balloon without text is none: the shell takes the shown one away.
void hideTrayBalloon(const Win32Shell& shell) {
    NOTIFYICONDATAW none{};
    none.cbSize = sizeof(none);
    none.hWnd = shell.hwnd;
    none.uID = shell.trayIcon.uID;
    none.uFlags = NIF_INFO;
    Shell_NotifyIconW(NIM_MODIFY, &none);
}

}  // namespace

bool setUpTaskbarButton(Win32Shell& shell) {
    // Stays initialised for the whole run; the file dialogs rely on it too.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                reinterpret_cast<void**>(&shell.taskbarList)))) {
        shell.taskbarList = nullptr;
        failureBox(shell, L"Failed to initialize Taskbar interface");
        return false;
    }
    if (FAILED(shell.taskbarList->HrInit())) {
        failureBox(shell, L"Failed to initialize Taskbar interface");
        return false;
    }

    if (!addThumbnailButton(shell)) {
        failureBox(shell, L"Failed to add Taskbar button");
    }
    return true;
}

bool addThumbnailButton(Win32Shell& shell) {
    if (!shell.taskbarList) {
        return false;
    }
    THUMBBUTTON button{};
    button.dwMask = static_cast<THUMBBUTTONMASK>(THB_ICON | THB_TOOLTIP | THB_FLAGS);
    button.iId = CMD_THUMB_GRAVITY;
    button.hIcon = LoadIconW(shell.instance, MAKEINTRESOURCEW(SMALL_ICON_ID));
    static_assert(sizeof(button.szTip) >= sizeof(shell.tipText), "the whole tip fits");
    std::memcpy(button.szTip, shell.tipText, sizeof(shell.tipText));
    button.dwFlags = THBF_ENABLED;
    return SUCCEEDED(shell.taskbarList->ThumbBarAddButtons(shell.hwnd, 1, &button));
}

void releaseTaskbarList(Win32Shell& shell) {
    if (shell.taskbarList) {
        shell.taskbarList->Release();
        shell.taskbarList = nullptr;
    }
}

void addTrayIcon(Win32Shell& shell) {
    NOTIFYICONDATAW& icon = shell.trayIcon;
    icon = NOTIFYICONDATAW{};
    icon.cbSize = sizeof(NOTIFYICONDATAW);
    icon.hWnd = shell.hwnd;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_TRAY_NOTIFY;
    icon.hIcon = LoadIconW(shell.instance, MAKEINTRESOURCEW(SMALL_ICON_ID));
    static_assert(sizeof(icon.szTip) <= sizeof(shell.tipText), "the copy stays inside the text");
    std::memcpy(icon.szTip, shell.tipText, sizeof(icon.szTip));
    Shell_NotifyIconW(NIM_ADD, &icon);
}

// The icon is the one the set-up added: the same window and id.
void showTrayBalloon(Win32Shell& shell, const Notice& notice) {
    NOTIFYICONDATAW balloon{};
    balloon.cbSize = sizeof(balloon);
    balloon.hWnd = shell.hwnd;
    balloon.uID = shell.trayIcon.uID;
    balloon.uFlags = NIF_INFO;
    balloon.dwInfoFlags = NIIF_INFO;
    lstrcpynW(balloon.szInfoTitle, notice.title, ARRAYSIZE(balloon.szInfoTitle));
    lstrcpynW(balloon.szInfo, notice.text, ARRAYSIZE(balloon.szInfo));
    Shell_NotifyIconW(NIM_MODIFY, &balloon);
    shell.balloonAskedAt = GetTickCount();
    SetTimer(shell.hwnd, TRAY_BALLOON_TIMER, TRAY_BALLOON_LOOK_MS, nullptr);
}

void watchTrayBalloon(Win32Shell& shell) {
    POINT cursor{};
    const bool over = GetCursorPos(&cursor) && trayBalloonAt(cursor);
    if (over) {
        hideTrayBalloon(shell);
    }
    if (over || GetTickCount() - shell.balloonAskedAt > BALLOON_LONGEST_MS) {
        KillTimer(shell.hwnd, TRAY_BALLOON_TIMER);
    }
}

void removeTrayIcon(Win32Shell& shell) {
    Shell_NotifyIconW(NIM_DELETE, &shell.trayIcon);
}

// Built anew on every click, so the gravity and overlay labels show the current state.
void showTrayMenu(Win32Shell& shell) {
    MenuItem items[MENU_ITEM_COUNT];
    buildTrayMenu(*shell.scene, items);
    shell.popupMenu = CreatePopupMenu();
    for (const MenuItem& item : items) {
        if (item.id == 0) {
            AppendMenuW(shell.popupMenu, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(shell.popupMenu, MF_STRING | (item.checked ? MF_CHECKED : 0u), item.id,
                        item.label);
        }
        if (item.mark == MenuMark::Radio) {
            MENUITEMINFOW radio{};
            radio.cbSize = sizeof(radio);
            radio.fMask = MIIM_FTYPE;
            radio.fType = MFT_STRING | MFT_RADIOCHECK;
            SetMenuItemInfoW(shell.popupMenu, item.id, FALSE, &radio);
        }
    }
    // In the process's own pixels, as the menu is placed; a scaled display's physical ones
    // would put it away from the pointer.
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground a tray menu neither takes keys nor closes on a click elsewhere;
    // the posted message lets it close at once after a choice.
    SetForegroundWindow(shell.hwnd);
    TrackPopupMenu(shell.popupMenu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, shell.hwnd, nullptr);
    PostMessageW(shell.hwnd, WM_NULL, 0, 0);
    DestroyMenu(shell.popupMenu);
    shell.popupMenu = nullptr;
}

#endif  // _WIN32
