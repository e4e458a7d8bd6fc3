#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <utility>
#include <vector>

namespace {

void registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(LARGE_ICON_ID));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_HAND);
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = L"Klotterin";
    windowClass.hIconSm = LoadIconW(instance, MAKEINTRESOURCEW(SMALL_ICON_ID));
    RegisterClassExW(&windowClass);
}

// The 32-bit top-down DIB section presents copy the frame into; false after the failure box.
bool createSurface(Win32Shell& shell, int32_t width, int32_t height) {
    shell.memoryDc = CreateCompatibleDC(nullptr);
    if (shell.memoryDc) {
        BITMAPINFOHEADER& header = shell.info.bmiHeader;
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = -height;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        void* bits = nullptr;
        shell.bitmap =
            CreateDIBSection(shell.memoryDc, &shell.info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (shell.bitmap) {
            shell.surface = static_cast<uint8_t*>(bits);
            return true;
        }
        DeleteDC(shell.memoryDc);
        shell.memoryDc = nullptr;
        shell.info = BITMAPINFO{};
    }
    MessageBoxW(nullptr, L"Failed CreateCompatibleBitmap", L"Error", MB_OK);
    return false;
}

// The old surface's memory goes with its bitmap and memory DC.
void releaseSurface(Win32Shell& shell) {
    if (shell.bitmap) {
        DeleteObject(shell.bitmap);
        shell.bitmap = nullptr;
    }
    if (shell.memoryDc) {
        DeleteDC(shell.memoryDc);
        shell.memoryDc = nullptr;
    }
    shell.info = BITMAPINFO{};
    shell.surface = nullptr;
}

BOOL CALLBACK addMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(handle, &info)) {
        const RECT& b = info.rcMonitor;
        const RECT& w = info.rcWork;
        reinterpret_cast<Desktop*>(data)->monitors.push_back(
            {{b.left, b.top, b.right, b.bottom},
             {w.left, w.top, w.right, w.bottom},
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

}  // namespace

// Windows already puts the primary's top-left at 0, 0. Wine 8 leaves its taskbar in the work
// area; on Windows the taskbar lies outside it already.
Desktop measureDesktop() {
    Desktop desktop;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&desktop));
    std::stable_partition(desktop.monitors.begin(), desktop.monitors.end(),
                          [](const Monitor& m) { return m.primary; });
    if (desktop.monitors.empty()) {
        RECT whole{};
        GetWindowRect(GetDesktopWindow(), &whole);
        const ScreenRect bounds{whole.left, whole.top, whole.right, whole.bottom};
        desktop.monitors.push_back({bounds, bounds, true});
    }
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT rect{};
    if (taskbar && GetWindowRect(taskbar, &rect)) {
        for (Monitor& monitor : desktop.monitors) {
            leaveOutBottomPanel(monitor, {rect.left, rect.top, rect.right, rect.bottom});
        }
    }
    return desktop;
}

namespace {

// The surface's dirty part shown in the layered window, which takes the surface's size.
void updateWindow(const Win32Shell& shell, SIZE size, RECT dirty) {
    HGDIOBJ replaced = SelectObject(shell.memoryDc, shell.bitmap);
    POINT destination{shell.frameOrigin.x, shell.frameOrigin.y};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC screen = GetDC(shell.hwnd);
    UPDATELAYEREDWINDOWINFO update{};
    update.cbSize = sizeof(update);
    update.hdcDst = screen;
    update.pptDst = &destination;
    update.psize = &size;
    update.hdcSrc = shell.memoryDc;
    update.pptSrc = &source;
    update.pblend = &blend;
    update.dwFlags = ULW_ALPHA;
    update.prcDirty = &dirty;
    if (!UpdateLayeredWindowIndirect(shell.hwnd, &update)) {
        wchar_t text[64];
        std::swprintf(text, 64, L"Failed to update window: 0x%lx", GetLastError());
        MessageBoxW(nullptr, text, L"Error", MB_OK);
    }
    ReleaseDC(shell.hwnd, screen);
    SelectObject(shell.memoryDc, replaced);
}

// The window and its surface take the size of the screen the scene plays on, every monitor
// of it; false when the surface cannot be made.
bool fitScreen(Win32Shell& shell, const Desktop& desktop) {
    const ScreenRect screen = playOutlineOf(desktop).bounds;
    const int32_t width = screen.right - screen.left;
    const int32_t height = screen.bottom - screen.top;
    releaseSurface(shell);
    if (!createSurface(shell, width, height)) {
        return false;
    }
    shell.tiles = frameTilesOf(desktop);
    {
        const std::lock_guard<std::mutex> lock(shell.screenLock);
        shell.frameOrigin = frameOriginOf(desktop);
    }
    // A transparent surface until the scene presents; the window takes its size and place.
    updateWindow(shell, {width, height}, {0, 0, width, height});
    std::vector<ScaledMonitor> scales = measureScales(shell, desktop);
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    shell.scales = std::move(scales);
    return true;
}

// A new resolution, a rotated display or a moved taskbar: the window, its surface and the
// scene follow the screen as it is now.
void followScreen(Win32Shell& shell) {
    const Desktop desktop = measureDesktop();
    if (fitScreen(shell, desktop)) {
        shell.scene->changeDesktop(desktop);
    }
}

// The thumbnail button sends its id in the low word and THBN_CLICKED in the high word; every
// other id stands as it came.
uint32_t commandFrom(WPARAM wParam) {
    return LOWORD(wParam) == CMD_THUMB_GRAVITY ? CMD_THUMB_GRAVITY : static_cast<uint32_t>(wParam);
}

}  // namespace

void initOverlayWindow(Win32Shell& shell, HINSTANCE instance, Scene& scene) {
    shell.instance = instance;
    shell.scene = &scene;
    // Before the window: its creation already follows the foreground, whose events the
    // window-event hook delivers.
    hookedShell = &shell;
    std::wcscpy(shell.tipText, L"Klotterin");
    shell.taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    shell.alreadyRunningMessage = RegisterWindowMessageW(ALREADY_RUNNING_MESSAGE);

    registerWindowClass(instance);
    // The record reaches the window procedure with the window's first message.
    shell.hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST, L"Klotterin",
                                 L"Klotterin", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1000, nullptr,
                                 nullptr, instance, &shell);

    if (!installHooks(shell)) {
        return;
    }
    if (!setUpTaskbarButton(shell)) {
        return;
    }
    ShowWindow(shell.hwnd, SW_SHOWDEFAULT);
    if (!fitScreen(shell, measureDesktop())) {
        return;
    }
    GdiFlush();
    addTrayIcon(shell);
    watchForFullScreen(shell);
}

// The tile's changed rectangle is copied into the surface where the tile lies and only that
// part goes to the screen; the window keeps the rest.
void Win32Platform::presentFrame(size_t tile, const FrameBuffer& frame, const ScreenRect& changed) {
    if (shell_.surface == nullptr || tile >= shell_.tiles.size()) {
        return;
    }
    const int32_t width = shell_.info.bmiHeader.biWidth;
    const int32_t height = -shell_.info.bmiHeader.biHeight;
    const ScreenRect& at = shell_.tiles[tile];
    // In the tile's pixels, inside the tile's frame and the surface.
    const int32_t left = std::max(changed.left, 0);
    const int32_t right = std::min({changed.right, frame.width, width - at.left});
    const int32_t top = std::max(changed.top, 0);
    const int32_t bottom = std::min({changed.bottom, frame.height, height - at.top});
    if (left >= right || top >= bottom) {
        return;
    }
    const auto surfaceStride = static_cast<ptrdiff_t>(width) * 4;
    for (int32_t row = top; row < bottom; ++row) {
        std::memcpy(shell_.surface + (at.top + row) * surfaceStride + 4 * (at.left + left),
                    frame.bits + static_cast<ptrdiff_t>(row) * frame.stride + 4 * left,
                    static_cast<size_t>(right - left) * 4u);
    }
    updateWindow(shell_, {width, height},
                 {at.left + left, at.top + top, at.left + right, at.top + bottom});
}

namespace {

LRESULT handleMessage(Win32Shell& shell, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_POINTER_BUTTON:
        case WM_POINTER_MOVED:
            deliverPointer(shell, message, wParam, lParam);
            return 0;
        // The scene has quit already. A box or dialog open now is ended by the quit message,
        // whose modal loop takes it; the tray menu's loop lets it pass, so the menu is closed
        // as well. Taken during a pass, it may come only once the shut-down has begun, whose
        // box of a failed save is not to be ended so.
        case WM_ESCAPE_TAKEN:
            if (!shell.shutDown) {
                PostQuitMessage(0);
                EndMenu();
            }
            return 0;
        case WM_DESTROY:
            releaseTaskbarList(shell);
            PostQuitMessage(0);
            shell.scene->quit();
            return 0;
        case WM_PAINT:
            return 0;
        case WM_CLOSE:
            shell.scene->quit();
            return 0;
        case WM_COMMAND:
            dispatchCommand(*shell.scene, commandFrom(wParam));
            return 0;
        case WM_ACTIVATEAPP:
        case WM_FOREGROUND_CHANGED:
            checkForFullScreen(shell);
            return 0;
        case WM_TIMER:
            if (wParam == FULL_SCREEN_TIMER) {
                lookAgainForFullScreen(shell);
            }
            return 0;
        case WM_QUERY_AT_REST:
            return shell.scene->needsPass() ? 0 : 1;
        case WM_TRAY_NOTIFY:
            if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == WM_RBUTTONUP) {
                showTrayMenu(shell);
            }
            return 0;
        case WM_DISPLAYCHANGE:
            followScreen(shell);
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETWORKAREA) {
                followScreen(shell);
            }
            return 0;
        case WM_ENDSESSION:
            // Windows ends the process soon after this returns, without the orderly exit.
            if (wParam) {
                shutDown(shell, Ending::SessionEnd);
                shell.scene->quit();
            }
            return 0;
        default:
            // A restarted shell starts with an empty notification area and new taskbar
            // buttons; both items are given to it again. A refused thumbnail button goes
            // without the set-up's box, as the tray menu switches gravity as well.
            if (message != 0 && message == shell.taskbarCreatedMessage) {
                addTrayIcon(shell);
                addThumbnailButton(shell);
                return 0;
            }
            if (message != 0 && message == shell.alreadyRunningMessage) {
                showTrayBalloon(shell, ALREADY_RUNNING_NOTICE);
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// The shell given to CreateWindowExW is kept with the window at its first message (no
// message before WM_NCCREATE carries it) and read back for every later one.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* shell = reinterpret_cast<Win32Shell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (shell == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return handleMessage(*shell, hwnd, message, wParam, lParam);
}

#endif  // _WIN32
