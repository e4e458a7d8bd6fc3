#ifdef _WIN32

#include "app/display_scale.h"
#include "app/hooked_pointer.h"
#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/win32/win32_shell.h"

#include <dwmapi.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

Win32Shell* hookedShell = nullptr;

// The low-level hooks sit in the input path of the whole desktop: Windows holds every mouse
// event and key until they answer. So they run on a thread of their own, which does nothing
// else, and decide from what is on screen alone (the hit map of the last frame shown, the
// windows above the overlay, a full-screen program in front); what they take goes on to the
// main thread as posted messages, in the order it came, and the main thread never answers.

namespace {

// Written by the hook thread, read by the main thread.
std::atomic<int64_t> newestPoint{0};
std::atomic<bool> movePosted{false};

// The hook thread's own: which presses it took, so that the moves and the release that
// follow a taken press are the scene's too, wherever the pointer goes.
HookedPointer pointer;

// In a button message's WPARAM beside the event: the pointer has moved on since the event.
constexpr WPARAM OLDER_THAN_NEWEST_POINT = 0x100;

// A thread message to the hook thread: a release that went past the hook (wParam the window
// message, lParam its time).
constexpr UINT WM_RELEASE_PAST_HOOK = WM_APP;
DWORD hookThread = 0;
HANDLE hookThreadHandle = nullptr;

// The thread that saves when Esc comes during a long world step: made with the hooks, never at
// the end, and woken by Esc or by the end. Wine 8 kills the process by signal 11 now and then
// when it ends with other threads still running, and a thread being made then as well.
HANDLE escapeThread = nullptr;
DWORD escapeThreadId = 0;
HANDLE escapeOrEnd = nullptr;

int64_t packed(PixelPoint point) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(point.x)) << 32 |
                                static_cast<uint32_t>(point.y));
}

PixelPoint unpacked(int64_t bits) {
    const auto value = static_cast<uint64_t>(bits);
    return {static_cast<int32_t>(static_cast<uint32_t>(value >> 32)),
            static_cast<int32_t>(static_cast<uint32_t>(value))};
}

// The hook's points are physical; the overlay measured the screen in the pixels of the process,
// and its frame begins at the frame origin.
PixelPoint overlayPoint(const Win32Shell& shell, POINT physical) {
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    const PixelPoint logical = logicalFromPhysical({physical.x, physical.y}, shell.scales);
    return {logical.x - shell.frameOrigin.x, logical.y - shell.frameOrigin.y};
}

bool cloaked(HWND window) {
    DWORD value = 0;
    return SUCCEEDED(DwmGetWindowAttribute(window, DWMWA_CLOAKED, &value, sizeof(value))) &&
           value != 0;
}

// A window that shows at point and would take a press there: visible, not minimised, not
// cloaked (Windows keeps hidden store apps so) and not transparent to input.
bool takesPressAt(HWND window, POINT point) {
    if (!IsWindowVisible(window) || IsIconic(window) ||
        (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0) {
        return false;
    }
    RECT rect{};
    if (!GetWindowRect(window, &rect) || !PtInRect(&rect, point) || cloaked(window)) {
        return false;
    }
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(window, region);
    const bool inside =
        kind == ERROR || PtInRegion(region, point.x - rect.left, point.y - rect.top);
    DeleteObject(region);
    return inside;
}

// Any other topmost window (a tool window, another overlay, a menu, a tooltip) can come above
// the overlay's window there: a klot it covers cannot be seen and is not the press's. Windows
// lie where the screen's pixels are, the frame's point from the frame origin on.
bool coveredByAnotherWindow(const Win32Shell& shell, PixelPoint at) {
    POINT point{};
    HWND overlay = nullptr;
    {
        const std::lock_guard<std::mutex> lock(shell.screenLock);
        point = {at.x + shell.frameOrigin.x, at.y + shell.frameOrigin.y};
        overlay = tileWindowAt(shell, point);
    }
    for (HWND window = GetTopWindow(nullptr); window != nullptr && window != overlay;
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (takesPressAt(window, point)) {
            return true;
        }
    }
    return false;
}

// The looks at the foreground and at the windows above cost round trips to the system, so
// they are made only for a press on a drawn klot. A press on a monitor a full-screen program
// covers is the program's.
bool takesPress(Win32Shell& shell, PixelPoint point) {
    if (!shell.scene->running() || !shell.scene->hitMap().covers(point.x, point.y)) {
        return false;
    }
    const std::optional<ScreenRect> fullScreen = fullScreenInFront(shell);
    const bool program = fullScreen && point.x >= fullScreen->left && point.x < fullScreen->right &&
                         point.y >= fullScreen->top && point.y < fullScreen->bottom;
    return !program && !coveredByAnotherWindow(shell, point);
}

// Moves are the scene's only while it holds a press; those that come while the main thread is
// busy merge into the newest point, so none waits in the queue for a long pass.
void noteMove(const Win32Shell& shell, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict = pointer.move(time);
    if (verdict.newestPoint) {
        newestPoint.store(packed(point));
    }
    if (verdict.toScene && !movePosted.exchange(true)) {
        PostMessageW(shell.hwnd, WM_POINTER_MOVED, 0, 0);
    }
}

// The point fits the message's 32 bits as two 16-bit halves: screens are smaller than that.
void postButton(const Win32Shell& shell, PointerEvent event, PixelPoint point, bool newest) {
    if (newest) {
        newestPoint.store(packed(point));
    }
    PostMessageW(shell.hwnd, WM_POINTER_BUTTON,
                 static_cast<WPARAM>(event) | (newest ? 0 : OLDER_THAN_NEWEST_POINT),
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

PointerEvent releaseOf(PointerEvent press) {
    return press == PointerEvent::LeftDown ? PointerEvent::LeftUp : PointerEvent::RightUp;
}

bool onPress(Win32Shell& shell, PointerEvent event, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict =
        pointer.press(event, time, [&] { return takesPress(shell, point); });
    if (verdict.releaseMissed) {
        postButton(shell, releaseOf(event), point, false);
    }
    if (verdict.toScene) {
        postButton(shell, event, point, verdict.newestPoint);
    }
    return verdict.taken;
}

bool onRelease(const Win32Shell& shell, PointerEvent event, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict = pointer.release(event, time);
    if (verdict.toScene) {
        postButton(shell, event, point, verdict.newestPoint);
    }
    return verdict.taken;
}

// The window's point is in other pixels than the hook's, and a release needs none.
void takeReleasePastHook(const Win32Shell& shell, WPARAM message, DWORD time) {
    const PointerEvent event =
        message == WM_LBUTTONUP ? PointerEvent::LeftUp : PointerEvent::RightUp;
    if (pointer.release(event, time).toScene) {
        postButton(shell, event, {}, false);
    }
}

// A move may be the only sign of a full-screen program that has come, so moves look at the
// foreground every so often, not each time: each look is a round trip to the system, and under
// Wine every hook's answer holds up the whole desktop's input. A move told late is no later.
void lookAtTheForegroundNowAndThen(Win32Shell& shell, DWORD time) {
    constexpr int32_t MOVE_LOOK_INTERVAL_MS = 100;
    static DWORD lastLook = 0;
    if (static_cast<int32_t>(time - lastLook) >= MOVE_LOOK_INTERVAL_MS) {
        lastLook = time;
        fullScreenInFront(shell);
    }
}

bool takePointer(Win32Shell& shell, WPARAM message, PixelPoint point, DWORD time) {
    switch (message) {
        case WM_MOUSEMOVE:
            lookAtTheForegroundNowAndThen(shell, time);
            noteMove(shell, point, time);
            return false;
        case WM_LBUTTONDOWN:
            return onPress(shell, PointerEvent::LeftDown, point, time);
        case WM_RBUTTONDOWN:
            return onPress(shell, PointerEvent::RightDown, point, time);
        case WM_LBUTTONUP:
            return onRelease(shell, PointerEvent::LeftUp, point, time);
        case WM_RBUTTONUP:
            return onRelease(shell, PointerEvent::RightUp, point, time);
        default:
            return false;
    }
}

bool modifierDown() {
    for (const int key : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_LWIN, VK_RWIN}) {
        if (GetAsyncKeyState(key) & 0x8000) {
            return true;
        }
    }
    return false;
}

// If the main thread is inside a long world step when Esc comes, this thread saves the scene
// and ends the process itself; else the main thread ends the program as it always does, and
// says so if that save failed, and this thread returns once that end has begun.
DWORD WINAPI endWithoutWaiting(void* data) {
    Win32Shell& shell = *static_cast<Win32Shell*>(data);
    WaitForSingleObject(escapeOrEnd, INFINITE);
    Scene::StepSave outcome = Scene::StepSave::MainThreadBusy;
    while (!shell.ending &&
           (outcome = shell.scene->saveAtExitDuringStep()) == Scene::StepSave::MainThreadBusy) {
        Sleep(10);
    }
    if (outcome == Scene::StepSave::Written && !shell.ending.exchange(true)) {
        removeTrayIcon(shell);
        endProcess();
    }
    return 0;
}

LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
    Win32Shell& shell = *hookedShell;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    // Esc with a modifier is someone else's: Ctrl+Esc opens the Start menu, Ctrl+Shift+Esc the
    // Task Manager. Alt+Esc comes as a system key. Once the program ends, a box of its ending
    // (a failed save) takes Esc as any box does.
    if (code == HC_ACTION && message == WM_KEYDOWN && key->vkCode == VK_ESCAPE && !modifierDown() &&
        shell.scene->running() && !fullScreenInFront(shell) && shell.scene->onEscape()) {
        PostMessageW(shell.hwnd, WM_ESCAPE_TAKEN, 0, 0);
        SetEvent(escapeOrEnd);
        return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

// The overlay has the keyboard, so no full-screen program has it.
void takeEscapePastHook(Win32Shell& shell) {
    if (!modifierDown() && shell.scene->running() && shell.scene->onEscape()) {
        PostMessageW(shell.hwnd, WM_ESCAPE_TAKEN, 0, 0);
        SetEvent(escapeOrEnd);
    }
}

namespace {

// The event's own point: inside the hook the cursor position still holds the one before it.
LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        Win32Shell& shell = *hookedShell;
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        if (takePointer(shell, message, overlayPoint(shell, info->pt), info->time)) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

struct HookStart {
    HANDLE ready = nullptr;
    bool installed = false;
};

// Installs both hooks on this thread, says whether that worked, then serves them until the end
// asks it to quit: Windows calls a low-level hook from the message loop of the thread that
// installed it.
DWORD WINAPI serveHooks(void* data) {
    auto* start = static_cast<HookStart*>(data);
    // Above the main thread and other programs' threads, so that a loaded machine does not
    // keep the desktop's input waiting for this one.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    HMODULE module = GetModuleHandleW(nullptr);
    HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, module, 0);
    HHOOK mouse = keyboard ? SetWindowsHookExW(WH_MOUSE_LL, mouseHook, module, 0) : nullptr;
    const bool installed = keyboard && mouse;
    start->installed = installed;
    SetEvent(start->ready);
    if (!installed) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == WM_RELEASE_PAST_HOOK) {
            takeReleasePastHook(*hookedShell, message.wParam, static_cast<DWORD>(message.lParam));
        } else {
            DispatchMessageW(&message);
        }
    }
    UnhookWindowsHookEx(mouse);
    UnhookWindowsHookEx(keyboard);
    return 0;
}

}  // namespace

void deliverPointer(Win32Shell& shell, UINT message, WPARAM wParam, LPARAM lParam) {
    Scene& scene = *shell.scene;
    if (message == WM_POINTER_MOVED) {
        movePosted = false;
        scene.onPointer(PointerEvent::Move, unpacked(newestPoint));
        return;
    }
    const auto event = static_cast<PointerEvent>(wParam & ~OLDER_THAN_NEWEST_POINT);
    const PixelPoint point{static_cast<int16_t>(LOWORD(lParam)),
                           static_cast<int16_t>(HIWORD(lParam))};
    if ((wParam & OLDER_THAN_NEWEST_POINT) != 0) {
        // The event happened at its point, but the pointer has moved on: the scene follows
        // the newest point again after it.
        scene.onPointer(event, point);
        scene.onPointer(PointerEvent::Move, unpacked(newestPoint));
        return;
    }
    // The pointer is where the press or release was, whatever moves were merged before it.
    scene.onPointer(PointerEvent::Move, point);
    scene.onPointer(event, point);
}

// Without a DPI element in its manifest the process measures a scaled display in unscaled
// pixels, while a low-level hook is told physical ones. Windows 8.1 and later map a point of
// the overlay to physical pixels, so each monitor's corners give its place and scale; elsewhere
// (and under Wine) a monitor is unscaled.
std::vector<ScaledMonitor> measureScales(const Win32Shell& shell, const Desktop& desktop) {
    using ToPhysical = BOOL(WINAPI*)(HWND, LPPOINT);
    const auto toPhysical = reinterpret_cast<ToPhysical>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "LogicalToPhysicalPointForPerMonitorDPI")));
    std::vector<ScaledMonitor> scales;
    for (const Monitor& m : desktop.monitors) {
        const ScreenRect& b = m.bounds;
        POINT first{b.left, b.top};
        POINT last{b.right - 1, b.bottom - 1};
        // Through the window on that monitor.
        HWND window = tileWindowAt(shell, first);
        window = window != nullptr ? window : shell.hwnd;
        const bool mapped = toPhysical != nullptr && b.right > b.left &&
                            toPhysical(window, &first) && toPhysical(window, &last);
        const int dpi = mapped ? MulDiv(DEFAULT_DPI, last.x - first.x + 1, b.right - b.left) : 0;
        if (dpi > 0) {
            scales.push_back({{first.x, first.y, last.x + 1, last.y + 1}, {b.left, b.top}, dpi});
        } else {
            scales.push_back({b, {b.left, b.top}, DEFAULT_DPI});
        }
    }
    return scales;
}

void noteReleasePastHook(UINT message, DWORD time) {
    PostThreadMessageW(hookThread, WM_RELEASE_PAST_HOOK, message, static_cast<LPARAM>(time));
}

bool installHooks(Win32Shell& shell) {
    HookStart start;
    start.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hookThreadHandle =
        start.ready ? CreateThread(nullptr, 0, serveHooks, &start, 0, &hookThread) : nullptr;
    if (hookThreadHandle) {
        WaitForSingleObject(start.ready, INFINITE);
    }
    if (start.ready) {
        CloseHandle(start.ready);
    }
    escapeOrEnd = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    escapeThread = escapeOrEnd
                       ? CreateThread(nullptr, 0, endWithoutWaiting, &shell, 0, &escapeThreadId)
                       : nullptr;
    if (!start.installed || !escapeThread) {
        MessageBoxW(nullptr, L"ok", L"Unable to load function(s).", MB_OK);
        shell.scene->quit();
        return false;
    }
    return true;
}

void endInputThreads() {
    constexpr DWORD BOUND_MS = 500;
    if (hookThreadHandle && GetCurrentThreadId() != hookThread) {
        PostThreadMessageW(hookThread, WM_QUIT, 0, 0);
        WaitForSingleObject(hookThreadHandle, BOUND_MS);
    }
    if (escapeThread && GetCurrentThreadId() != escapeThreadId) {
        SetEvent(escapeOrEnd);
        WaitForSingleObject(escapeThread, BOUND_MS);
    }
}

#endif  // _WIN32
