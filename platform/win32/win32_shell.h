#pragma once

// The Windows shell: every handle and setting it holds for the life of the process, in one
// record owned by wWinMain, and the scene it serves. The window procedures find the record
// through their windows; the hooks, which get no user pointer, through `hookedShell`. Its
// fields are the main thread's, but for those whose types or comments say otherwise: the hook
// thread reads what is atomic or behind the screen lock, and keeps its own state in
// HookThreads. The portable half of the overlay (screen size, frame and depth buffers) is the
// scene's.

#ifdef _WIN32

// windows.h first: the shell headers build on it.
#include <windows.h>

#include <shellapi.h>
#include <shobjidl.h>

#include <atomic>
#include <cassert>
#include <mutex>
#include <optional>
#include <vector>

#include "app/desktop.h"
#include "app/display_scale.h"
#include "app/hooked_pointer.h"
#include "app/notices.h"
#include "app/overlay_on_screen.h"
#include "app/platform.h"
#include "physics/pixel_point.h"
#include "resources/resource_ids.h"

class Scene;

// State that only the hook thread touches. A debug build checks each use against the thread
// that claimed it first.
template <class T>
class HookThreadOnly {
public:
    void claim() { owner_ = GetCurrentThreadId(); }
    T& operator*() {
        assert(owner_ == GetCurrentThreadId() && "the hook thread's own");
        return value_;
    }
    T* operator->() { return &**this; }

private:
    T value_{};
    DWORD owner_ = 0;
};

// The thread that serves both low-level hooks, and the one that ends the process when Esc
// comes while the main thread is inside a long world step.
struct HookThreads {
    // Made by the main thread before either thread runs; only read after, by any thread.
    DWORD hookThreadId = 0;
    HANDLE hookThread = nullptr;
    DWORD escapeThreadId = 0;
    HANDLE escapeThread = nullptr;
    // Wakes the Esc thread: Esc taken, or the end.
    HANDLE escapeOrEnd = nullptr;
    // Written by the hook thread, read by the main thread: the newest pointer point, and a
    // WM_POINTER_MOVED on its way.
    std::atomic<int64_t> newestPoint{0};
    std::atomic<bool> movePosted{false};
    struct Own {
        // Which presses it took, so that the moves and the release that follow a taken press
        // are the scene's too, wherever the pointer goes.
        HookedPointer pointer;
        HHOOK keyboard = nullptr;
        HHOOK mouse = nullptr;
        // When a move last asked the main thread to look at the windows again.
        DWORD lastLookAsked = 0;
        // The device's buttons as raw input reports them past every hook, read while a taken
        // press is held, by the window that takes that input.
        HWND deviceWindow = nullptr;
        bool watchingDevice = false;
        HookedPointer::DeviceButton left;
        HookedPointer::DeviceButton right;
    };
    HookThreadOnly<Own> own;
};

struct Win32Shell {
    // Set before the hook threads start; read by every thread after.
    Scene* scene = nullptr;
    HINSTANCE instance = nullptr;
    HWND hwnd = nullptr;
    // Held from the start to the orderly end, so that a second copy exits at once.
    HANDLE instanceMutex = nullptr;
    bool shutDown = false;
    // Claimed by the one thread that ends the process: the main thread's shut-down, or the
    // Esc thread when it saved during a long step. The other leaves the end to it:
    // two threads tearing the process down at once crashed it under Wine.
    std::atomic<bool> ending{false};
    NOTIFYICONDATAW trayIcon{};
    // Whether the shell has taken the icon; a note shown before it has waits here.
    bool trayIconShown = false;
    std::optional<Notice> waitingNotice;
    // The icon of the tray and the thumbnail button, at the system's small icon size.
    HICON smallIcon = nullptr;
    // When the last balloon was asked for, in GetTickCount's milliseconds.
    DWORD balloonAskedAt = 0;
    HMENU popupMenu = nullptr;
    // The hidden topmost window that owns the tray menu, the boxes and the file dialogs: they
    // come above the topmost klots, and the foreground they take goes back to it, never to
    // the overlay.
    HWND hiddenOwner = nullptr;
    // The product name, zero-filled: the tip of the tray icon and the thumbnail button.
    wchar_t tipText[128]{};
    // One layered window per tile of the frame, each with the surface a present copies its
    // tile into: a DIB section of the tile's size, which the window takes. The first window is
    // the main one (hwnd), with the tray icon, the taskbar button and every message of the
    // program; the others only show. Changed by the main thread on a screen change, under the
    // lock, while the hook thread looks for the window at a point.
    struct TileWindow {
        HWND window = nullptr;
        HDC memoryDc = nullptr;
        HBITMAP bitmap = nullptr;
        uint8_t* surface = nullptr;
        // Where the tile lies on the screen, in physical pixels, and in the frame's logical ones.
        ScreenRect rect;
        ScreenRect inFrame;
        // Whether the surface holds the coarse shape Wine is given for a tile too fine for it.
        bool coarseShape = false;
    };
    std::vector<TileWindow> tiles;
    ITaskbarList3* taskbarList = nullptr;
    // Sent by a shell that has (re)started and knows no tray icons or thumbnail buttons yet.
    UINT taskbarCreatedMessage = 0;
    // Sent once the window's taskbar button exists, again after a shell restart: only then
    // does the taskbar take its thumbnail button.
    UINT taskbarButtonCreatedMessage = 0;
    // Sent by a second start, which then ends.
    UINT alreadyRunningMessage = 0;
    // Each monitor's physical place and scale and the frame's logical top-left corner, by which
    // the mouse hook's physical points are taken, and what the main thread last found of the
    // overlay's windows and those above them: set by the main thread while the hook thread
    // reads them, under the lock (the tiles' too).
    mutable std::mutex screenLock;
    std::vector<ScaledMonitor> scales;
    PixelPoint frameOrigin;
    OverlayOnScreen onScreen;
    HookThreads hooks;
    // A WM_LOOK_AGAIN is on its way: any thread posts one, not one per event.
    std::atomic<bool> lookPosted = false;
    // The performance counter's rate.
    double counterFrequency = 0.0;
};

// The one shell, for the callbacks that get no user pointer: the low-level hooks and the
// window-event hooks. Set before the window and the hooks are made.
extern Win32Shell* hookedShell;

// The services of the seam, with the Windows calls.
class Win32Platform final : public Platform {
public:
    explicit Win32Platform(Win32Shell& shell) : shell_(shell) {}
    void presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) override;
    void playSound(int resourceId) override;
    void showMessage(const std::wstring& text, const std::wstring& caption) override;
    bool askYesNo(const std::wstring& text, const std::wstring& caption) override;
    std::optional<std::wstring> chooseSaveFile(const std::wstring& sceneFile) override;
    std::optional<std::wstring> chooseOpenFile(const std::wstring& sceneFile) override;
    void showNotice(const Notice& notice) override;
    bool startsWithDesktop() override;
    bool setStartWithDesktop(bool on) override;
    std::optional<std::wstring> knownFolderPath() override;
    WorkingDirectory workingDirectory() override;
    void debugOutput(const std::wstring& text) override;

private:
    Win32Shell& shell_;
};

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;
// Look again at the foreground and at the windows on the screen, and publish what was found.
constexpr UINT WM_LOOK_AGAIN = WM_USER + 2;
// Answered 1 while the scene needs no pass (nothing moves, nothing is held), else 0: what the
// end-to-end tests wait for when they need the scene at rest.
constexpr UINT WM_QUERY_AT_REST = WM_USER + 3;
// From the hook thread: a press or release it took (wParam the PointerEvent, flagged when the
// pointer has moved on since it; lParam the point as two 16-bit halves), the pointer moved
// while a taken press holds, and Esc taken.
constexpr UINT WM_POINTER_BUTTON = WM_USER + 4;
constexpr UINT WM_POINTER_MOVED = WM_USER + 5;
constexpr UINT WM_ESCAPE_TAKEN = WM_USER + 6;
// The registered message a second start sends to the overlay window of the copy that runs.
constexpr const wchar_t* ALREADY_RUNNING_MESSAGE = L"Klotterin already running";
// A registered message for the end-to-end tests: the hooks are removed, as Windows removes
// hooks that kept it waiting, and come back as they would then.
// Sent to the hook thread's message-only window of this class.
constexpr const wchar_t* DROP_HOOKS_MESSAGE = L"Klotterin test: drop the hooks";
constexpr const wchar_t* DEVICE_WINDOW_CLASS = L"Klotterin device buttons";

// The set-up of the overlay window for the scene: class, window, hooks, taskbar button,
// surface and tray icon. A failed hook installation shows only as the scene no longer
// running.
void initOverlayWindow(Win32Shell& shell, HINSTANCE instance, Scene& scene);
// Every monitor with its work area and DPI, the primary first, in the logical pixels the scene
// plays in and the physical ones they stand on; the desktop window's rectangle as the one
// monitor where none can be listed.
ScaledScreen measureScreen();
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The shell a window of the program was made with (CreateWindowExW's last argument); null for
// the messages before WM_NCCREATE.
Win32Shell* shellOfWindow(HWND hwnd, UINT message, LPARAM lParam);

// Both low-level hooks, on a thread of their own; false (after the failure box) when either
// cannot be installed. With them the thread that ends the process itself when Esc comes while
// the main thread is inside a long world step.
bool installHooks(Win32Shell& shell);
// Ends those two threads, but the caller's own, and waits for them a short while: Wine 8 ends a
// process that still has other threads with signal 11 now and then (about once in 3,000
// threads it kills).
void endInputThreads(const Win32Shell& shell);
// A WM_POINTER_BUTTON or WM_POINTER_MOVED handed to the scene.
void deliverPointer(Win32Shell& shell, UINT message, WPARAM wParam, LPARAM lParam);
// A WM_LBUTTONUP or WM_RBUTTONUP at an overlay window went past the hook, which takes the
// release of every press it took: the system gave up waiting on the hook for it, and Windows
// removes a hook it gave up on. The hook thread tells the scene of it if it holds that
// button's press, and installs both hooks again.
void noteReleasePastHook(const Win32Shell& shell, UINT message, DWORD time);
// A WM_LBUTTONDOWN or WM_RBUTTONDOWN at a tile's window (lParam its point in the window): where
// the hooks would have taken it, they are gone, and are installed again.
void notePressPastHook(const Win32Shell& shell, HWND window, LPARAM lParam);
// An Esc at the overlay window went past the keyboard hook (the system gave up waiting on it):
// it ends the program as the hook's would.
void takeEscapePastHook(Win32Shell& shell);
// The session locks, a user switches away or the machine sleeps: the releases that come then
// are no hook's to see, and whatever is held is let go.
void letGoOfEverything(const Win32Shell& shell);

// Full-screen programs and the windows on the screen, followed by window events (the
// foreground's changes, and windows shown, hidden, moved, cloaked or closed), and the scene
// stood aside over a monitor while a full-screen program has it there. lookAgain (the handling
// of WM_LOOK_AGAIN) measures on the main thread and publishes what the hooks decide by.
void watchTheScreen(Win32Shell& shell);
void lookAgain(Win32Shell& shell);
// From any thread: a WM_LOOK_AGAIN posted, unless one is on its way. Wine 8 tells another
// process of no foreground change, move or closing of a window: there a change shows only in
// the overlay's activation or in the input that follows, so the hook thread asks too.
void askForALook(Win32Shell& shell);
// The timer that asks again while the scene stands aside, and its handling.
constexpr UINT_PTR FULL_SCREEN_TIMER = 1;
constexpr UINT FULL_SCREEN_LOOK_MS = 250;
void lookAgainForFullScreen(Win32Shell& shell);
// What the overlay's windows and those above them show, measured and published for the hooks.
void publishOnScreen(Win32Shell& shell);

// COM and the taskbar interface; false when the set-up must end.
bool setUpTaskbarList(Win32Shell& shell);
// The gravity button in the taskbar thumbnail, once its taskbar button exists; false when the
// shell refused it.
bool addThumbnailButton(Win32Shell& shell);
void releaseTaskbarList(Win32Shell& shell);
// When the process runs elevated, the shell's announcements and a second start's knock are
// let through to the overlay window.
void letShellMessagesThrough(const Win32Shell& shell);
void loadSmallIcon(Win32Shell& shell);
// Asked again on TRAY_ICON_TIMER until the shell takes it.
void addTrayIcon(Win32Shell& shell);
constexpr UINT_PTR TRAY_ICON_TIMER = 2;
constexpr UINT TRAY_ICON_RETRY_MS = 1000;
void removeTrayIcon(Win32Shell& shell);
void showTrayMenu(Win32Shell& shell);
// A balloon from the tray icon. Where the shell draws it over the icon (Wine does, for 10 s at
// least, and takes no click on it), it goes as soon as the pointer comes onto it: the icon
// under it then answers the click the pointer came for. A timer watches the pointer meanwhile.
void showTrayBalloon(Win32Shell& shell, const Notice& notice);
constexpr UINT_PTR TRAY_BALLOON_TIMER = 3;
constexpr UINT TRAY_BALLOON_LOOK_MS = 50;
void watchTrayBalloon(Win32Shell& shell);

// A message box in front of the topmost klots and of the foreground window, whichever
// program has it (after a start at logon, another one's): owned by the hidden owner, or by
// none where a tile's failure has it out of reach.
int showBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);

// How the program ends: at the end of the Windows session no message box may be shown, so a
// failed save goes unsaid.
enum class Ending { Orderly, SessionEnd };

// The orderly end: tray icon removed, mutex released, scene saved. Runs at most once.
void shutDown(Win32Shell& shell, Ending ending);
// Ends the process with exit code 0 at once after the shut-down, the input threads first.
[[noreturn]] void endProcess(const Win32Shell& shell);

#endif  // _WIN32
