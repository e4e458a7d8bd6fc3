#ifdef _WIN32

#include "app/full_screen.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <cstdint>
#include <cwchar>
#include <mutex>
#include <optional>

namespace {

ShellAttention shellAttention() {
    QUERY_USER_NOTIFICATION_STATE state = QUNS_ACCEPTS_NOTIFICATIONS;
    if (FAILED(SHQueryUserNotificationState(&state))) {
        return ShellAttention::Free;
    }
    switch (state) {
        case QUNS_BUSY:
            return ShellAttention::Busy;
        case QUNS_RUNNING_D3D_FULL_SCREEN:
            return ShellAttention::Direct3DFullScreen;
        case QUNS_PRESENTATION_MODE:
            return ShellAttention::Presentation;
        default:
            return ShellAttention::Free;
    }
}

bool isDesktop(HWND window) {
    if (window == GetDesktopWindow() || window == GetShellWindow()) {
        return true;
    }
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return std::wcscmp(name, L"Progman") == 0 || std::wcscmp(name, L"WorkerW") == 0;
}

bool isOwn(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId();
}

ForegroundFacts factsOf(HWND window) {
    ForegroundFacts facts;
    RECT rect{};
    GetWindowRect(window, &rect);
    facts.window = {rect.left, rect.top, rect.right, rect.bottom};
    facts.hasCaption = (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    facts.isDesktop = isDesktop(window);
    facts.isOwn = isOwn(window);
    facts.shell = shellAttention();
    return facts;
}

// A full-screen program stands aside the overlay's windows on the monitor it is on: the
// window's own monitor decides.
ScreenRect monitorOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    const RECT& r = info.rcMonitor;
    return {r.left, r.top, r.right, r.bottom};
}

void CALLBACK onWindowEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD,
                            DWORD) {
    Win32Shell& shell = *hookedShell;
    if (event == EVENT_SYSTEM_FOREGROUND ||
        (window == shell.followedWindow && object == OBJID_WINDOW)) {
        checkForFullScreen(shell);
    }
}

// A window that goes full screen, leaves it, hides or closes while it keeps the foreground
// says so only in events of its own thread. Klotterin's own windows never count, so their
// events (every present moves the overlay) are not asked for.
void follow(Win32Shell& shell, HWND window) {
    shell.followedWindow = window;
    DWORD process = 0;
    const DWORD thread = window ? GetWindowThreadProcessId(window, &process) : 0;
    if (thread == shell.followedThread) {
        return;
    }
    if (shell.followedHook) {
        UnhookWinEvent(shell.followedHook);
        shell.followedHook = nullptr;
    }
    shell.followedThread = thread;
    if (thread != 0 && process != GetCurrentProcessId()) {
        shell.followedHook =
            SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
                            onWindowEvent, process, thread, WINEVENT_OUTOFCONTEXT);
    }
}

// Everything, where no window tells which monitor.
constexpr ScreenRect WHOLE_FRAME{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};

// The window's monitor in the frame's pixels.
ScreenRect frameAreaOf(const Win32Shell& shell, HWND window) {
    const ScreenRect m = monitorOf(window);
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    const PixelPoint o = shell.frameOrigin;
    return {m.left - o.x, m.top - o.y, m.right - o.x, m.bottom - o.y};
}

// What a full-screen foreground window covers; nothing for any other window.
std::optional<ScreenRect> fullScreenArea(const Win32Shell& shell, HWND window) {
    if (!coversAsFullScreen(factsOf(window), monitorOf(window))) {
        return std::nullopt;
    }
    return frameAreaOf(shell, window);
}

}  // namespace

// While the foreground passes from one window to the next there is none for a moment (Wine
// tells the overlay of its deactivation then): the next one decides.
void checkForFullScreen(Win32Shell& shell) {
    shell.foregroundCheckPosted = false;
    HWND foreground = GetForegroundWindow();
    follow(shell, foreground);
    if (foreground != nullptr) {
        shell.scene->standAsideOver(fullScreenArea(shell, foreground));
    }
    // Under Wine a full-screen window that closes may say so to no one and leave no
    // foreground: while aside, the foreground is looked at again every so often.
    if (shell.scene->standingAside()) {
        SetTimer(shell.hwnd, FULL_SCREEN_TIMER, FULL_SCREEN_LOOK_MS, nullptr);
    } else {
        KillTimer(shell.hwnd, FULL_SCREEN_TIMER);
    }
}

// No foreground for a whole interval is no passing moment: the full-screen program has gone.
void lookAgainForFullScreen(Win32Shell& shell) {
    if (GetForegroundWindow() == nullptr) {
        shell.scene->standAside(false);
    }
    checkForFullScreen(shell);
}

std::optional<ScreenRect> fullScreenInFront(Win32Shell& shell) {
    HWND foreground = GetForegroundWindow();
    const bool followed = foreground == shell.followedWindow;
    if (!followed && !shell.foregroundCheckPosted.exchange(true)) {
        PostMessageW(shell.hwnd, WM_FOREGROUND_CHANGED, 0, 0);
    }
    if (followed || foreground == nullptr) {
        if (!shell.scene->standingAside()) {
            return std::nullopt;
        }
        return foreground != nullptr ? frameAreaOf(shell, foreground) : WHOLE_FRAME;
    }
    return fullScreenArea(shell, foreground);
}

void watchForFullScreen(Win32Shell& shell) {
    // The hook's handle is not kept: it lives as long as the process.
    SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, onWindowEvent, 0, 0,
                    WINEVENT_OUTOFCONTEXT);
    checkForFullScreen(shell);
}

#endif  // _WIN32
