#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <commctrl.h>

#include <cstring>

namespace {

void failureBox(const Win32Shell& shell, const wchar_t* text) {
    showBox(shell.hiddenOwner, text, L"Error", MB_ICONERROR);
}

bool runsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation), &size) &&
        elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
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

void letShellMessagesThrough(const Win32Shell& shell) {
    // UIPI drops messages from a less trusted process, Explorer's among them, at an elevated
    // window unless it lets them through.
    if (!runsElevated()) {
        return;
    }
    for (UINT message : {shell.taskbarCreatedMessage, shell.taskbarButtonCreatedMessage,
                         shell.alreadyRunningMessage}) {
        ChangeWindowMessageFilterEx(shell.hwnd, message, MSGFLT_ALLOW, nullptr);
    }
}

bool setUpTaskbarList(Win32Shell& shell) {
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
    return true;
}

bool addThumbnailButton(Win32Shell& shell) {
    if (!shell.taskbarList) {
        return false;
    }
    THUMBBUTTON button{};
    button.dwMask = static_cast<THUMBBUTTONMASK>(THB_ICON | THB_TOOLTIP | THB_FLAGS);
    button.iId = CMD_THUMB_GRAVITY;
    button.hIcon = shell.smallIcon;
    static_assert(sizeof(button.szTip) >= sizeof(shell.tipText), "the whole tip fits");
    std::memcpy(button.szTip, shell.tipText, sizeof(shell.tipText));
    button.dwFlags = THBF_ENABLED;
    if (FAILED(shell.taskbarList->ThumbBarAddButtons(shell.hwnd, 1, &button))) {
        return false;
    }
    OutputDebugStringW(L"Thumbnail button added\n");
    return true;
}

void releaseTaskbarList(Win32Shell& shell) {
    if (shell.taskbarList) {
        shell.taskbarList->Release();
        shell.taskbarList = nullptr;
    }
}

// The resource's own size where common controls 6 cannot scale it.
void loadSmallIcon(Win32Shell& shell) {
    HICON icon = nullptr;
    const wchar_t* name = MAKEINTRESOURCEW(SMALL_ICON_ID);
    shell.smallIcon = SUCCEEDED(LoadIconMetric(shell.instance, name, LIM_SMALL, &icon))
                          ? icon
                          : LoadIconW(shell.instance, name);
}

void addTrayIcon(Win32Shell& shell) {
    NOTIFYICONDATAW& icon = shell.trayIcon;
    icon = NOTIFYICONDATAW{};
    icon.cbSize = sizeof(NOTIFYICONDATAW);
    icon.hWnd = shell.hwnd;
    icon.uID = 1;
    icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    icon.uCallbackMessage = WM_TRAY_NOTIFY;
    icon.hIcon = shell.smallIcon;
    static_assert(sizeof(icon.szTip) <= sizeof(shell.tipText), "the copy stays inside the text");
    std::memcpy(icon.szTip, shell.tipText, sizeof(icon.szTip));
    // A shell still starting (at logon) refuses the icon and announces no restart when it is
    // ready: asked again until it takes it. An icon it kept across an announcement is only
    // modified.
    shell.trayIconShown = Shell_NotifyIconW(NIM_ADD, &icon) || Shell_NotifyIconW(NIM_MODIFY, &icon);
    if (!shell.trayIconShown) {
        SetTimer(shell.hwnd, TRAY_ICON_TIMER, TRAY_ICON_RETRY_MS, nullptr);
        return;
    }
    KillTimer(shell.hwnd, TRAY_ICON_TIMER);
    if (shell.waitingNotice) {
        const Notice notice = *shell.waitingNotice;
        shell.waitingNotice.reset();
        showTrayBalloon(shell, notice);
    }
}

// The icon is the one the set-up added: the same window and id. A note for an icon not yet
// shown waits for it.
void showTrayBalloon(Win32Shell& shell, const Notice& notice) {
    if (!shell.trayIconShown) {
        shell.waitingNotice = notice;
        return;
    }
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
    KillTimer(shell.hwnd, TRAY_ICON_TIMER);
    Shell_NotifyIconW(NIM_DELETE, &shell.trayIcon);
    shell.trayIconShown = false;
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
    // In physical pixels, as the menu of a per-monitor aware process is placed.
    POINT cursor{};
    GetCursorPos(&cursor);
    // Without the foreground a tray menu neither takes keys nor closes on a click elsewhere;
    // the posted message lets it close at once after a choice. The foreground goes to the
    // hidden owner: a full-screen overlay in front would count as a full-screen program.
    SetForegroundWindow(shell.hiddenOwner);
    const auto chosen =
        static_cast<UINT>(TrackPopupMenu(shell.popupMenu, TPM_RIGHTBUTTON | TPM_RETURNCMD, cursor.x,
                                         cursor.y, 0, shell.hiddenOwner, nullptr));
    PostMessageW(shell.hiddenOwner, WM_NULL, 0, 0);
    DestroyMenu(shell.popupMenu);
    shell.popupMenu = nullptr;
    if (chosen != 0) {
        PostMessageW(shell.hwnd, WM_COMMAND, chosen, 0);
    }
}

#endif  // _WIN32
