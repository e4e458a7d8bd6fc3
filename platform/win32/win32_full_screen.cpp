#ifdef _WIN32

#include "app/full_screen.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <cwchar>
#include <mutex>
#include <optional>

// Windows 8's, past the Windows 7 headers the program builds with.
#ifndef EVENT_OBJECT_CLOAKED
#define EVENT_OBJECT_CLOAKED 0x8017
#define EVENT_OBJECT_UNCLOAKED 0x8018
#endif

namespace {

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

ScreenRect screenRect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// In physical pixels: the caller measures per-monitor aware.
ForegroundFacts factsOf(HWND window) {
    ForegroundFacts facts;
    RECT rect{};
    GetWindowRect(window, &rect);
    facts.window = screenRect(rect);
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{0, 0};
    ClientToScreen(window, &corner);
    facts.client = {corner.x, corner.y, corner.x + client.right, corner.y + client.bottom};
    facts.hasCaption = (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
    facts.isDesktop = isDesktop(window);
    facts.isOwn = isOwn(window);
    return facts;
}

ScreenRect monitorRect(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(monitor, &info);
    return screenRect(info.rcMonitor);
}

// The window's monitor (in physical pixels) in the frame's logical ones.
ScreenRect frameAreaOf(const Win32Shell& shell, HMONITOR monitor) {
    const ScreenRect m = monitorRect(monitor);
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    const PixelPoint o = shell.frameOrigin;
    const PixelPoint first = logicalFromPhysical({m.left, m.top}, shell.scales, o);
    const PixelPoint last = logicalFromPhysical({m.right - 1, m.bottom - 1}, shell.scales, o);
    return {first.x - o.x, first.y - o.y, last.x + 1 - o.x, last.y + 1 - o.y};
}

// A full-screen program stands the overlay aside on the monitor it is on, and only there: the
// window and its own monitor measured in physical pixels, as the process is per-monitor aware.
std::optional<ScreenRect> fullScreenArea(const Win32Shell& shell, HWND window) {
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    if (!coversAsFullScreen(factsOf(window), monitorRect(monitor))) {
        return std::nullopt;
    }
    return frameAreaOf(shell, monitor);
}

// While the foreground passes from one window to the next there is none for a moment (Wine
// tells the overlay of its deactivation then): the next one decides.
void checkForFullScreen(Win32Shell& shell) {
    HWND foreground = GetForegroundWindow();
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

// Events of top-level windows only: a control's move changes nothing of what the hooks need.
void CALLBACK onWindowEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                            DWORD) {
    if (event == EVENT_SYSTEM_FOREGROUND ||
        (object == OBJID_WINDOW && child == CHILDID_SELF && window != nullptr &&
         GetAncestor(window, GA_ROOT) == window)) {
        askForALook(*hookedShell);
    }
}

}  // namespace

void askForALook(Win32Shell& shell) {
    if (!shell.lookPosted.exchange(true)) {
        PostMessageW(shell.hwnd, WM_LOOK_AGAIN, 0, 0);
    }
}

void lookAgain(Win32Shell& shell) {
    shell.lookPosted = false;
    checkForFullScreen(shell);
    publishOnScreen(shell);
}

// No foreground for a whole interval is no passing moment: the full-screen program has gone.
void lookAgainForFullScreen(Win32Shell& shell) {
    if (GetForegroundWindow() == nullptr) {
        shell.scene->standAside(false);
    }
    lookAgain(shell);
}

// Other programs' windows that come, go, move, change places, minimise, are cloaked or take
// the foreground; the overlay's own windows only for their cloaking, as every present moves
// them and their own messages tell the rest. The hooks' handles are not kept: they live as long
// as the process.
void watchTheScreen(Win32Shell& shell) {
    constexpr DWORD OTHERS = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    const DWORD ranges[][2] = {{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
                               {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
                               {EVENT_OBJECT_CREATE, EVENT_OBJECT_REORDER},
                               {EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE},
                               {EVENT_OBJECT_CLOAKED, EVENT_OBJECT_UNCLOAKED}};
    for (const auto& range : ranges) {
        SetWinEventHook(range[0], range[1], nullptr, onWindowEvent, 0, 0, OTHERS);
    }
    SetWinEventHook(EVENT_OBJECT_CLOAKED, EVENT_OBJECT_UNCLOAKED, nullptr, onWindowEvent,
                    GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    lookAgain(shell);
}

#endif  // _WIN32
