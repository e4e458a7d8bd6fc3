#pragma once

// The Windows shell: every handle and setting it holds for the life of the process, in one
// record, and the scene it serves. The window procedure finds the record through its window;
// the hooks, which get no user pointer, through `hookedShell`. The hooks run on a thread of
// their own: what they read is atomic, set before they are installed, or locked. The portable half
// of the overlay (screen size, frame and depth buffers) is the scene's.

#ifdef _WIN32

// windows.h first: the shell headers build on it.
#include <windows.h>

#include <shellapi.h>
#include <shobjidl.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "app/desktop.h"
#include "app/display_scale.h"
#include "app/notices.h"
#include "app/platform.h"
#include "physics/pixel_point.h"
#include "resources/resource_ids.h"

class Scene;

struct Win32Shell {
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
    HMENU popupMenu = nullptr;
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
        // Where the tile lies on the screen.
        ScreenRect rect;
        // Whether the surface holds the coarse shape Wine is given for a tile too fine for it.
        bool coarseShape = false;
    };
    std::vector<TileWindow> tiles;
    ITaskbarList3* taskbarList = nullptr;
    // Sent by a shell that has (re)started and knows no tray icons or thumbnail buttons yet.
    UINT taskbarCreatedMessage = 0;
    // Sent by a second start, which then ends.
    UINT alreadyRunningMessage = 0;
    // Each monitor's scale and the frame's top-left corner on the screen, against which the
    // mouse hook's physical points are taken: set by the main thread on a screen change while
    // the hook thread reads them, under the lock (the tiles' too).
    mutable std::mutex screenLock;
    std::vector<ScaledMonitor> scales;
    PixelPoint frameOrigin;
    // The performance counter's rate.
    double counterFrequency = 0.0;
    // The foreground window whose own events are followed, and the hook on its thread. Only
    // the main thread changes them.
    std::atomic<HWND> followedWindow = nullptr;
    DWORD followedThread = 0;
    HWINEVENTHOOK followedHook = nullptr;
    // A WM_FOREGROUND_CHANGED is on its way: the hook thread posts one, not one per event of
    // a long pass.
    std::atomic<bool> foregroundCheckPosted = false;
};

// Set before the window and the hooks are made; only the hook procedures read it.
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
    void debugOutput(const std::wstring& text) override;

private:
    Win32Shell& shell_;
};

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 1;
constexpr UINT WM_FOREGROUND_CHANGED = WM_USER + 2;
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

// The set-up of the overlay window for the scene: class, window, hooks, taskbar button,
// surface and tray icon. A failed hook installation shows only as the scene no longer
// running.
void initOverlayWindow(Win32Shell& shell, HINSTANCE instance, Scene& scene);
// Every monitor with its work area, the primary first; the desktop window's rectangle as the
// one monitor where none can be listed.
Desktop measureDesktop();
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window of the tile that holds the screen point, nothing where no tile does: the main
// thread's own, which the hook thread reads under the screen lock.
HWND tileWindowAt(const Win32Shell& shell, POINT point);

// Both low-level hooks, on a thread of their own; false (after the failure box) when either
// cannot be installed. With them the thread that ends the process itself when Esc comes while
// the main thread is inside a long world step.
bool installHooks(Win32Shell& shell);
// Ends those two threads, but the caller's own, and waits for them a short while: Wine 8 ends a
// process that still has other threads with signal 11 now and then (about once in 3,000
// threads it kills).
void endInputThreads();
// A WM_POINTER_BUTTON or WM_POINTER_MOVED handed to the scene.
void deliverPointer(Win32Shell& shell, UINT message, WPARAM wParam, LPARAM lParam);
// A WM_LBUTTONUP or WM_RBUTTONUP at the overlay window went past the hook, which takes the
// release of every press it took: the system gave up waiting on the hook for it. The hook
// thread tells the scene of it if it holds that button's press.
void noteReleasePastHook(UINT message, DWORD time);
// An Esc at the overlay window went past the keyboard hook (the system gave up waiting on it):
// it ends the program as the hook's would.
void takeEscapePastHook(Win32Shell& shell);
// Each monitor's place and scale in physical pixels, measured once the window covers them.
std::vector<ScaledMonitor> measureScales(const Win32Shell& shell, const Desktop& desktop);

// Full-screen programs: the foreground followed by window events (its changes, and the moves,
// hiding and closing of the foreground window), and the scene stood aside while one has it.
// checkForFullScreen looks again; the overlay calls it too when its activation changes.
void watchForFullScreen(Win32Shell& shell);
void checkForFullScreen(Win32Shell& shell);
// The timer that asks again while the scene stands aside, and its handling.
constexpr UINT_PTR FULL_SCREEN_TIMER = 1;
constexpr UINT FULL_SCREEN_LOOK_MS = 250;
void lookAgainForFullScreen(Win32Shell& shell);
// Wine 8 tells another process of no foreground change, move or closing of a window: there a
// change shows only in the overlay's activation or in the input that follows. The hook thread
// asks this for presses on klots, Esc and, every so often, moves: the part of the frame (its
// monitor, in the frame's pixels) a full-screen program with the foreground covers, so that Esc,
// and a press there, is its own. A foreground that is not the one looked at last is judged on the
// spot and posted to the window as WM_FOREGROUND_CHANGED, whose handling stands the scene aside or
// back: the hooks never present, so they stay short.
std::optional<ScreenRect> fullScreenInFront(Win32Shell& shell);

// COM, the taskbar interface and its thumbnail button; false when the set-up must end.
bool setUpTaskbarButton(Win32Shell& shell);
// The gravity button in the taskbar thumbnail; false when the shell refused it.
bool addThumbnailButton(Win32Shell& shell);
void releaseTaskbarList(Win32Shell& shell);
void addTrayIcon(Win32Shell& shell);
void removeTrayIcon(Win32Shell& shell);
void showTrayMenu(Win32Shell& shell);
// A balloon from the tray icon.
void showTrayBalloon(Win32Shell& shell, const Notice& notice);

// How the program ends: at the end of the Windows session no message box may be shown, so a
// failed save goes unsaid.
enum class Ending { Orderly, SessionEnd };

// The orderly end: tray icon removed, mutex released, scene saved. Runs at most once.
void shutDown(Win32Shell& shell, Ending ending);
// Ends the process with exit code 0 at once after the shut-down, the input threads first.
[[noreturn]] void endProcess();

#endif  // _WIN32
