#ifdef _WIN32

#include "app/display_scale.h"
#include "app/hooked_pointer.h"
#include "app/scene.h"
#include "klots/mouse_interaction.h"
#include "platform/win32/win32_shell.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// The low-level hooks and the window-event hooks get no user pointer: they reach the shell
// through this one, which nothing else reads.
Win32Shell* hookedShell = nullptr;

// The low-level hooks sit in the input path of the whole desktop: Windows holds every mouse
// event and key until they answer, and removes a hook that keeps it waiting too long. So they
// run on a thread of their own, which does nothing else, and decide from what is already
// published (the hit map of the last frame shown, what the main thread found of the windows on
// the screen); what they take goes on to the main thread as posted messages, in the order it
// came, and the main thread never answers.

namespace {

// In a button message's WPARAM beside the event: the pointer has moved on since the event.
constexpr WPARAM OLDER_THAN_NEWEST_POINT = 0x100;

// Thread messages to the hook thread: a release that went past the hook (wParam the window
// message, lParam its time), both hooks installed anew, and all let go (lParam the time).
constexpr UINT WM_RELEASE_PAST_HOOK = WM_APP;
constexpr UINT WM_INSTALL_HOOKS_AGAIN = WM_APP + 1;
constexpr UINT WM_LET_GO = WM_APP + 2;
// From the hook procedures to their own thread: a taken press holds, so the device is watched.
constexpr UINT WM_WATCH_DEVICE = WM_APP + 3;

// How often the device's buttons are compared with the held presses, and how often moves ask
// the main thread to look at the windows again.
constexpr UINT DEVICE_LOOK_MS = 100;
constexpr int32_t MOVE_LOOK_INTERVAL_MS = 100;
constexpr UINT_PTR DEVICE_TIMER = 1;

int64_t packed(PixelPoint point) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(point.x)) << 32 |
                                static_cast<uint32_t>(point.y));
}

PixelPoint unpacked(int64_t bits) {
    const auto value = static_cast<uint64_t>(bits);
    return {static_cast<int32_t>(static_cast<uint32_t>(value >> 32)),
            static_cast<int32_t>(static_cast<uint32_t>(value))};
}

// The hook's points are physical, the frame's logical: a point is the logical pixel its
// monitor's device pixel shows, as drawn there.
PixelPoint overlayPoint(const Win32Shell& shell, POINT physical) {
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    const PixelPoint logical =
        logicalFromPhysical({physical.x, physical.y}, shell.scales, shell.frameOrigin);
    return {logical.x - shell.frameOrigin.x, logical.y - shell.frameOrigin.y};
}

// A press on a monitor a full-screen program covers finds no klot drawn: the scene stood aside
// there. The rest the main thread found: tiles shown, windows above.
bool takesPress(const Win32Shell& shell, POINT physical, PixelPoint inFrame) {
    if (!shell.scene->running()) {
        return false;
    }
    const bool klotDrawn = shell.scene->hitMap().covers(inFrame.x, inFrame.y);
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    return shell.onScreen.takesPress(inFrame, {physical.x, physical.y}, klotDrawn);
}

// Moves are the scene's only while it holds a press; those that come while the main thread is
// busy merge into the newest point, so none waits in the queue for a long pass.
void noteMove(Win32Shell& shell, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict = shell.hooks.own->pointer.move(time);
    if (verdict.newestPoint) {
        shell.hooks.newestPoint.store(packed(point));
    }
    if (verdict.toScene && !shell.hooks.movePosted.exchange(true)) {
        PostMessageW(shell.hwnd, WM_POINTER_MOVED, 0, 0);
    }
}

// The point fits the message's 32 bits as two 16-bit halves: screens are smaller than that.
void postButton(Win32Shell& shell, PointerEvent event, PixelPoint point, bool newest) {
    if (newest) {
        shell.hooks.newestPoint.store(packed(point));
    }
    PostMessageW(shell.hwnd, WM_POINTER_BUTTON,
                 static_cast<WPARAM>(event) | (newest ? 0 : OLDER_THAN_NEWEST_POINT),
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
}

// Let go where the pointer was last seen.
void postLetGo(Win32Shell& shell, const std::vector<PointerEvent>& releases) {
    for (const PointerEvent release : releases) {
        postButton(shell, release, unpacked(shell.hooks.newestPoint.load()), true);
    }
}

PointerEvent releaseOf(PointerEvent press) {
    return press == PointerEvent::LeftDown ? PointerEvent::LeftUp : PointerEvent::RightUp;
}

bool onPress(Win32Shell& shell, PointerEvent event, POINT physical, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict = shell.hooks.own->pointer.press(
        event, time, [&] { return takesPress(shell, physical, point); });
    if (verdict.releaseMissed) {
        postButton(shell, releaseOf(event), point, false);
    }
    if (verdict.toScene) {
        postButton(shell, event, point, verdict.newestPoint);
        PostThreadMessageW(shell.hooks.hookThreadId, WM_WATCH_DEVICE, 0, 0);
    }
    return verdict.taken;
}

bool onRelease(Win32Shell& shell, PointerEvent event, PixelPoint point, DWORD time) {
    const HookedPointer::Verdict verdict = shell.hooks.own->pointer.release(event, time);
    if (verdict.toScene) {
        postButton(shell, event, point, verdict.newestPoint);
    }
    return verdict.taken;
}

// A move may be the only sign of a window that has come or gone (see askForALook), so moves
// ask the main thread to look now and then, not each time.
void askForALookNowAndThen(Win32Shell& shell, DWORD time) {
    DWORD& last = shell.hooks.own->lastLookAsked;
    if (static_cast<int32_t>(time - last) >= MOVE_LOOK_INTERVAL_MS) {
        last = time;
        askForALook(shell);
    }
}

bool takePointer(Win32Shell& shell, WPARAM message, POINT physical, DWORD time) {
    const PixelPoint point = overlayPoint(shell, physical);
    switch (message) {
        case WM_MOUSEMOVE:
            askForALookNowAndThen(shell, time);
            noteMove(shell, point, time);
            return false;
        case WM_LBUTTONDOWN:
            askForALook(shell);
            return onPress(shell, PointerEvent::LeftDown, physical, point, time);
        case WM_RBUTTONDOWN:
            askForALook(shell);
            return onPress(shell, PointerEvent::RightDown, physical, point, time);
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
    WaitForSingleObject(shell.hooks.escapeOrEnd, INFINITE);
    Scene::StepSave outcome = Scene::StepSave::MainThreadBusy;
    while (!shell.ending &&
           (outcome = shell.scene->saveAtExitDuringStep()) == Scene::StepSave::MainThreadBusy) {
        Sleep(10);
    }
    if (outcome == Scene::StepSave::Written && !shell.ending.exchange(true)) {
        removeTrayIcon(shell);
        endProcess(shell);
    }
    return 0;
}

// Esc with a modifier is someone else's: Ctrl+Esc opens the Start menu, Ctrl+Shift+Esc the Task
// Manager. Alt+Esc comes as a system key. Once the program ends, a box of its ending (a failed
// save) takes Esc as any box does. While a full-screen program has the foreground the scene
// stands aside and takes no Esc.
LRESULT CALLBACK keyboardHook(int code, WPARAM message, LPARAM data) {
    Win32Shell& shell = *hookedShell;
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && message == WM_KEYDOWN && key->vkCode == VK_ESCAPE && !modifierDown() &&
        shell.scene->running()) {
        askForALook(shell);
        if (shell.scene->onEscape()) {
            PostMessageW(shell.hwnd, WM_ESCAPE_TAKEN, 0, 0);
            SetEvent(shell.hooks.escapeOrEnd);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// The event's own point: inside the hook the cursor position still holds the one before it.
LRESULT CALLBACK mouseHook(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        if (takePointer(*hookedShell, message, info->pt, info->time)) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Both hooks made anew before the old ones go, so that no input passes unhooked between; the
// old ones may be gone already, removed by Windows.
void installAgain(HookThreads::Own& own) {
    HMODULE module = GetModuleHandleW(nullptr);
    HHOOK keyboard = SetWindowsHookExW(WH_KEYBOARD_LL, keyboardHook, module, 0);
    HHOOK mouse = keyboard ? SetWindowsHookExW(WH_MOUSE_LL, mouseHook, module, 0) : nullptr;
    if (!keyboard || !mouse) {
        if (keyboard) {
            UnhookWindowsHookEx(keyboard);
        }
        return;
    }
    for (HHOOK old : {own.keyboard, own.mouse}) {
        if (old) {
            UnhookWindowsHookEx(old);
        }
    }
    own.keyboard = keyboard;
    own.mouse = mouse;
}

void drop(HookThreads::Own& own) {
    for (HHOOK* hook : {&own.keyboard, &own.mouse}) {
        if (*hook) {
            UnhookWindowsHookEx(*hook);
            *hook = nullptr;
        }
    }
}

// The window's point is in other pixels than the hook's, and a release needs none. A release of
// a taken press past the hook says Windows gave up on it.
void takeReleasePastHook(Win32Shell& shell, WPARAM message, DWORD time) {
    const PointerEvent event =
        message == WM_LBUTTONUP ? PointerEvent::LeftUp : PointerEvent::RightUp;
    if (shell.hooks.own->pointer.release(event, time).toScene) {
        postButton(shell, event, {}, false);
        installAgain(*shell.hooks.own);
    }
}

// Raw input tells the device's buttons past every hook, but unswapped: the hook is told the
// buttons as the user set them.
void noteDevice(HookThreads::Own& own, LPARAM input, DWORD time) {
    RAWINPUT raw{};
    UINT size = sizeof(raw);
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(input), RID_INPUT, &raw, &size,
                        sizeof(RAWINPUTHEADER)) == static_cast<UINT>(-1) ||
        raw.header.dwType != RIM_TYPEMOUSE) {
        return;
    }
    const USHORT flags = raw.data.mouse.usButtonFlags;
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const auto note = [&](HookedPointer::DeviceButton& button, USHORT down, USHORT up) {
        if (flags & (down | up)) {
            button = {(flags & down) != 0, time};
        }
    };
    note(swapped ? own.right : own.left, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP);
    note(swapped ? own.left : own.right, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP);
}

// From a taken press until nothing is held: the device is read from then on, so its buttons
// count as down until it says otherwise.
void watchDevice(HookThreads::Own& own) {
    if (own.watchingDevice) {
        return;
    }
    RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, own.deviceWindow};
    if (!RegisterRawInputDevices(&mouse, 1, sizeof(mouse))) {
        return;
    }
    own.left = {true, 0};
    own.right = {true, 0};
    SetTimer(own.deviceWindow, DEVICE_TIMER, DEVICE_LOOK_MS, nullptr);
    own.watchingDevice = true;
}

void stopWatchingDevice(HookThreads::Own& own) {
    RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_REMOVE, nullptr};
    RegisterRawInputDevices(&mouse, 1, sizeof(mouse));
    KillTimer(own.deviceWindow, DEVICE_TIMER);
    own.watchingDevice = false;
}

void compareWithDevice(Win32Shell& shell) {
    HookThreads::Own& own = *shell.hooks.own;
    postLetGo(shell, own.pointer.releasesNeverSeen(own.left, own.right));
    if (!own.pointer.holds()) {
        stopWatchingDevice(own);
    }
}

// The hook thread's window, which takes raw input and the end-to-end tests' message: wParam 1
// removes both hooks, 0 only asks; the answer is 1 while both are installed.
LRESULT CALLBACK deviceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Shell* shell = shellOfWindow(hwnd, message, lParam);
    static const UINT dropHooksMessage = RegisterWindowMessageW(DROP_HOOKS_MESSAGE);
    if (shell != nullptr) {
        HookThreads::Own& own = *shell->hooks.own;
        if (message == WM_INPUT) {
            noteDevice(own, lParam, static_cast<DWORD>(GetMessageTime()));
        } else if (message == WM_TIMER && wParam == DEVICE_TIMER) {
            compareWithDevice(*shell);
            return 0;
        } else if (message != 0 && message == dropHooksMessage) {
            if (wParam == 1) {
                drop(own);
            }
            return own.keyboard && own.mouse ? 1 : 0;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND createDeviceWindow(Win32Shell& shell) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = deviceWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = DEVICE_WINDOW_CLASS;
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, DEVICE_WINDOW_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, &shell);
}

void takeThreadMessage(Win32Shell& shell, const MSG& message) {
    HookThreads::Own& own = *shell.hooks.own;
    switch (message.message) {
        case WM_RELEASE_PAST_HOOK:
            takeReleasePastHook(shell, message.wParam, static_cast<DWORD>(message.lParam));
            break;
        case WM_INSTALL_HOOKS_AGAIN:
            installAgain(own);
            break;
        case WM_WATCH_DEVICE:
            watchDevice(own);
            break;
        case WM_LET_GO: {
            const auto time = static_cast<uint32_t>(message.lParam);
            postLetGo(shell, own.pointer.releasesNeverSeen({false, time}, {false, time}));
            break;
        }
        default:
            break;
    }
}

struct HookStart {
    Win32Shell* shell = nullptr;
    HANDLE ready = nullptr;
    bool installed = false;
};

// Installs both hooks on this thread, says whether that worked, then serves them until the end
// asks it to quit: Windows calls a low-level hook from the message loop of the thread that
// installed it.
DWORD WINAPI serveHooks(void* data) {
    auto* start = static_cast<HookStart*>(data);
    Win32Shell& shell = *start->shell;
    shell.hooks.own.claim();
    HookThreads::Own& own = *shell.hooks.own;
    // Above the main thread and other programs' threads, so that a loaded machine does not
    // keep the desktop's input waiting for this one.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    own.deviceWindow = createDeviceWindow(shell);
    installAgain(own);
    const bool installed = own.keyboard && own.mouse;
    start->installed = installed;
    SetEvent(start->ready);
    if (!installed) {
        return 1;
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr) {
            takeThreadMessage(shell, message);
        } else {
            DispatchMessageW(&message);
        }
    }
    drop(own);
    return 0;
}

}  // namespace

// The overlay has the keyboard, so no full-screen program has it.
void takeEscapePastHook(Win32Shell& shell) {
    if (!modifierDown() && shell.scene->running() && shell.scene->onEscape()) {
        PostMessageW(shell.hwnd, WM_ESCAPE_TAKEN, 0, 0);
        SetEvent(shell.hooks.escapeOrEnd);
    }
}

void deliverPointer(Win32Shell& shell, UINT message, WPARAM wParam, LPARAM lParam) {
    Scene& scene = *shell.scene;
    const auto newest = [&] { return unpacked(shell.hooks.newestPoint.load()); };
    if (message == WM_POINTER_MOVED) {
        shell.hooks.movePosted = false;
        scene.onPointer(PointerEvent::Move, newest());
        return;
    }
    const auto event = static_cast<PointerEvent>(wParam & ~OLDER_THAN_NEWEST_POINT);
    const PixelPoint point{static_cast<int16_t>(LOWORD(lParam)),
                           static_cast<int16_t>(HIWORD(lParam))};
    if ((wParam & OLDER_THAN_NEWEST_POINT) != 0) {
        // The event happened at its point, but the pointer has moved on: the scene follows
        // the newest point again after it.
        scene.onPointer(event, point);
        scene.onPointer(PointerEvent::Move, newest());
        return;
    }
    // The pointer is where the press or release was, whatever moves were merged before it.
    scene.onPointer(PointerEvent::Move, point);
    scene.onPointer(event, point);
}

void noteReleasePastHook(const Win32Shell& shell, UINT message, DWORD time) {
    PostThreadMessageW(shell.hooks.hookThreadId, WM_RELEASE_PAST_HOOK, message,
                       static_cast<LPARAM>(time));
}

// The window's point is in physical pixels from the tile's corner.
void notePressPastHook(const Win32Shell& shell, HWND window, LPARAM lParam) {
    const PixelPoint inWindow{static_cast<int16_t>(LOWORD(lParam)),
                              static_cast<int16_t>(HIWORD(lParam))};
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    for (size_t tile = 0; tile < shell.tiles.size(); ++tile) {
        const ScreenRect& r = shell.tiles[tile].rect;
        if (shell.tiles[tile].window == window) {
            const PixelPoint logical = logicalFromPhysical(
                {r.left + inWindow.x, r.top + inWindow.y}, shell.scales, shell.frameOrigin);
            const PixelPoint at{logical.x - shell.frameOrigin.x, logical.y - shell.frameOrigin.y};
            if (shell.onScreen.pressPastTheHooksMeansGone(
                    tile, shell.scene->hitMap().covers(at.x, at.y))) {
                PostThreadMessageW(shell.hooks.hookThreadId, WM_INSTALL_HOOKS_AGAIN, 0, 0);
            }
            return;
        }
    }
}

void letGoOfEverything(const Win32Shell& shell) {
    PostThreadMessageW(shell.hooks.hookThreadId, WM_LET_GO, 0, static_cast<LPARAM>(GetTickCount()));
}

bool installHooks(Win32Shell& shell) {
    HookThreads& hooks = shell.hooks;
    HookStart start;
    start.shell = &shell;
    start.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hooks.hookThread = start.ready
                           ? CreateThread(nullptr, 0, serveHooks, &start, 0, &hooks.hookThreadId)
                           : nullptr;
    if (hooks.hookThread) {
        WaitForSingleObject(start.ready, INFINITE);
    }
    if (start.ready) {
        CloseHandle(start.ready);
    }
    hooks.escapeOrEnd = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    hooks.escapeThread = hooks.escapeOrEnd ? CreateThread(nullptr, 0, endWithoutWaiting, &shell, 0,
                                                          &hooks.escapeThreadId)
                                           : nullptr;
    if (!start.installed || !hooks.escapeThread) {
        MessageBoxW(nullptr, L"ok", L"Unable to load function(s).", MB_OK);
        shell.scene->quit();
        return false;
    }
    return true;
}

void endInputThreads(const Win32Shell& shell) {
    constexpr DWORD BOUND_MS = 500;
    const HookThreads& hooks = shell.hooks;
    if (hooks.hookThread && GetCurrentThreadId() != hooks.hookThreadId) {
        PostThreadMessageW(hooks.hookThreadId, WM_QUIT, 0, 0);
        WaitForSingleObject(hooks.hookThread, BOUND_MS);
    }
    if (hooks.escapeThread && GetCurrentThreadId() != hooks.escapeThreadId) {
        SetEvent(hooks.escapeOrEnd);
        WaitForSingleObject(hooks.escapeThread, BOUND_MS);
    }
}

#endif  // _WIN32
