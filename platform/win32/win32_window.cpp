#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"
#include "render/coarse_shape.h"
#include "render/hit_map.h"

#include <wtsapi32.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The tiles' windows other than the main one only show (and pass on a release): every message
// of the program (a screen change, which is sent to every window, among them) is the main
// window's.
constexpr const wchar_t* TILE_CLASS = L"Klotterin tile";
constexpr const wchar_t* HIDDEN_OWNER_CLASS = L"Klotterin owner";

// A click on an overlay window leaves the foreground where it is. WS_EX_NOACTIVATE says so to
// Windows; Wine 8 activates the window all the same unless told here.
constexpr LRESULT CLICKS_DO_NOT_ACTIVATE = MA_NOACTIVATE;

// A press or release that went past the hooks comes to the window under the pointer,
// whichever monitor's that is. The shell comes with the window's first message.
LRESULT CALLBACK tileWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Shell* shell = shellOfWindow(hwnd, message, lParam);
    if (shell != nullptr && (message == WM_SHOWWINDOW || message == WM_SIZE)) {
        askForALook(*shell);
    }
    // Its monitor's scale changed: the main window follows the screen, after this window's
    // message, as this window goes with the old tiles.
    if (shell != nullptr && message == WM_DPICHANGED) {
        PostMessageW(shell->hwnd, WM_DISPLAYCHANGE, 0, 0);
        return 0;
    }
    if (shell != nullptr && (message == WM_LBUTTONUP || message == WM_RBUTTONUP)) {
        noteReleasePastHook(*shell, message, static_cast<DWORD>(GetMessageTime()));
    }
    if (shell != nullptr && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN)) {
        notePressPastHook(*shell, hwnd, lParam);
    }
    if (message == WM_MOUSEACTIVATE) {
        return CLICKS_DO_NOT_ACTIVATE;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void registerWindowClasses(HINSTANCE instance) {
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
    windowClass.lpfnWndProc = tileWindowProc;
    windowClass.lpszClassName = TILE_CLASS;
    RegisterClassExW(&windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = HIDDEN_OWNER_CLASS;
    RegisterClassExW(&windowClass);
}

// The 32-bit top-down DIB section presents copy the tile into; false after the failure box.
bool createSurface(Win32Shell::TileWindow& tile) {
    tile.memoryDc = CreateCompatibleDC(nullptr);
    if (tile.memoryDc) {
        BITMAPINFO info{};
        BITMAPINFOHEADER& header = info.bmiHeader;
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = tile.rect.right - tile.rect.left;
        header.biHeight = -(tile.rect.bottom - tile.rect.top);
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        void* bits = nullptr;
        tile.bitmap = CreateDIBSection(tile.memoryDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (tile.bitmap) {
            tile.surface = static_cast<uint8_t*>(bits);
            return true;
        }
        DeleteDC(tile.memoryDc);
        tile.memoryDc = nullptr;
    }
    showBox(nullptr, L"Failed CreateCompatibleBitmap", L"Error", MB_OK);
    return false;
}

// The surfaces' memory goes with their bitmaps and memory DCs, and every tile's window but
// the main one with them.
void releaseTiles(Win32Shell& shell) {
    for (Win32Shell::TileWindow& tile : shell.tiles) {
        if (tile.bitmap) {
            DeleteObject(tile.bitmap);
        }
        if (tile.memoryDc) {
            DeleteDC(tile.memoryDc);
        }
        if (tile.window != shell.hwnd) {
            DestroyWindow(tile.window);
        }
    }
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    shell.tiles.clear();
}

// The system's DPI, where a monitor's own cannot be asked (before Windows 8.1): the one every
// monitor is drawn at there.
int systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : DEFAULT_DPI;
    if (screen) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? dpi : DEFAULT_DPI;
}

// The monitor's effective DPI (GetDpiForMonitor, from Shcore where there is one).
int dpiOf(HMONITOR monitor) {
    using ForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    constexpr int EFFECTIVE_DPI = 0;
    static const auto forMonitor = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<ForMonitor>(reinterpret_cast<void (*)()>(
                            GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0;
    UINT y = 0;
    if (forMonitor != nullptr && SUCCEEDED(forMonitor(monitor, EFFECTIVE_DPI, &x, &y)) && x > 0) {
        return static_cast<int>(x);
    }
    return systemDpi();
}

BOOL CALLBACK addMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(handle, &info)) {
        const RECT& b = info.rcMonitor;
        const RECT& w = info.rcWork;
        reinterpret_cast<std::vector<PhysicalMonitor>*>(data)->push_back(
            {{b.left, b.top, b.right, b.bottom},
             {w.left, w.top, w.right, w.bottom},
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
             dpiOf(handle)});
    }
    return TRUE;
}

}  // namespace

// Windows already puts the primary's top-left at 0, 0. Wine 8 leaves its taskbar in the work
// area; on Windows the taskbar lies outside it already. The process is per-monitor aware (its
// manifest says so), so every rectangle here is physical.
ScaledScreen measureScreen() {
    std::vector<PhysicalMonitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&monitors));
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const PhysicalMonitor& m) { return m.primary; });
    if (monitors.empty()) {
        RECT whole{};
        GetWindowRect(GetDesktopWindow(), &whole);
        const ScreenRect bounds{whole.left, whole.top, whole.right, whole.bottom};
        monitors.push_back({bounds, bounds, true, systemDpi()});
    }
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT rect{};
    if (taskbar && GetWindowRect(taskbar, &rect)) {
        for (PhysicalMonitor& m : monitors) {
            Monitor measured{m.bounds, m.workArea};
            leaveOutBottomPanel(measured, {rect.left, rect.top, rect.right, rect.bottom});
            m.workArea = measured.workArea;
        }
    }
    return logicalScreenOf(monitors);
}

namespace {

// The surface's dirty part shown in the tile's layered window, which takes the surface's size
// and the tile's place.
void updateWindow(const Win32Shell::TileWindow& tile, RECT dirty) {
    HGDIOBJ replaced = SelectObject(tile.memoryDc, tile.bitmap);
    POINT destination{tile.rect.left, tile.rect.top};
    SIZE size{tile.rect.width(), tile.rect.height()};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    HDC screen = GetDC(tile.window);
    UPDATELAYEREDWINDOWINFO update{};
    update.cbSize = sizeof(update);
    update.hdcDst = screen;
    update.pptDst = &destination;
    update.psize = &size;
    update.hdcSrc = tile.memoryDc;
    update.pptSrc = &source;
    update.pblend = &blend;
    update.dwFlags = ULW_ALPHA;
    update.prcDirty = &dirty;
    if (!UpdateLayeredWindowIndirect(tile.window, &update)) {
        wchar_t text[64];
        std::swprintf(text, 64, L"Failed to update window: 0x%lx", GetLastError());
        showBox(nullptr, text, L"Error", MB_OK);
    }
    ReleaseDC(tile.window, screen);
    SelectObject(tile.memoryDc, replaced);
}

// A tile's window: the main one for the first, else one more that shows no taskbar button,
// never takes the foreground and stays above the main one, which owns it.
HWND tileWindow(const Win32Shell& shell, size_t index, const ScreenRect& rect) {
    if (index == 0) {
        return shell.hwnd;
    }
    return CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                           TILE_CLASS, L"Klotterin", WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                           rect.width(), rect.height(), shell.hwnd, nullptr, shell.instance,
                           const_cast<Win32Shell*>(&shell));
}

// A window and its surface for each tile of the screen the scene plays on, every monitor of
// it, standing on the tile's monitors' physical pixels; false when a window or surface cannot
// be made.
bool fitScreen(Win32Shell& shell, const ScaledScreen& screen) {
    releaseTiles(shell);
    const PixelPoint origin = frameOriginOf(screen.desktop);
    std::vector<Win32Shell::TileWindow> tiles;
    bool made = true;
    for (const ScreenRect& r : frameTilesOf(screen.desktop)) {
        Win32Shell::TileWindow& tile = tiles.emplace_back();
        tile.inFrame = r;
        tile.rect = physicalTileOf(r, screen.monitors, origin);
        tile.window = tileWindow(shell, tiles.size() - 1, tile.rect);
        made = made && tile.window != nullptr && createSurface(tile);
        if (made) {
            // A transparent surface until the scene presents; the window takes its size and
            // place.
            updateWindow(tile, {0, 0, tile.rect.width(), tile.rect.height()});
        }
    }
    const std::lock_guard<std::mutex> lock(shell.screenLock);
    shell.tiles = std::move(tiles);
    shell.frameOrigin = origin;
    shell.scales = screen.monitors;
    return made;
}

// A new resolution, a rotated display, a moved taskbar or a monitor's scale changed: the
// windows, their surfaces and the scene follow the screen as it is now; the klots keep their
// logical places.
void followScreen(Win32Shell& shell) {
    const ScaledScreen screen = measureScreen();
    if (fitScreen(shell, screen)) {
        shell.scene->changeDesktop(screen.desktop);
        // A full-screen program on some monitors only is looked for on the new ones.
        lookAgain(shell);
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
    shell.taskbarButtonCreatedMessage = RegisterWindowMessageW(L"TaskbarButtonCreated");
    shell.alreadyRunningMessage = RegisterWindowMessageW(ALREADY_RUNNING_MESSAGE);

    registerWindowClasses(instance);
    // The record reaches the window procedure with the window's first message. A transparent
    // window over the whole monitor that took the foreground would count as a full-screen
    // program: the overlay never takes it.
    shell.hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE,
                                 L"Klotterin", L"Klotterin", WS_POPUP, 0, 0, 1280, 1000, nullptr,
                                 nullptr, instance, &shell);
    shell.hiddenOwner = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, HIDDEN_OWNER_CLASS, L"",
                                        WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    letShellMessagesThrough(shell);

    if (!installHooks(shell)) {
        return;
    }
    if (!setUpTaskbarList(shell)) {
        return;
    }
    ShowWindow(shell.hwnd, SW_SHOWNA);
    if (!fitScreen(shell, measureScreen())) {
        return;
    }
    GdiFlush();
    loadSmallIcon(shell);
    addTrayIcon(shell);
    WTSRegisterSessionNotification(shell.hwnd, NOTIFY_FOR_THIS_SESSION);
    watchTheScreen(shell);
}

namespace {

// Rectangles of a window's shape past which Wine is given the coarse one, and below which the
// fine one again. Each tile is counted before it is shown, so the first one is inside what one
// request of Wine's takes (about 32,000); a pile of 1,000 on one spot keeps its fine shape.
constexpr size_t COARSE_SHAPE_FROM = 30000;
constexpr size_t FINE_SHAPE_BELOW = 20000;

bool runningUnderWine() {
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Under Wine a tile of a few thousand klots close together makes a shape too fine for the
// X server's request: the shape is then made of whole cells, which shows the same. The cells
// are the frame's logical ones, so a scaled tile keeps its fine shape.
bool coarseShapeFor(const Win32Shell::TileWindow& tile, const HitMap& shown,
                    const ScreenRect& inFrame) {
    static const bool underWine = runningUnderWine();
    const bool unscaled =
        tile.rect.width() == tile.inFrame.width() && tile.rect.height() == tile.inFrame.height();
    if (!underWine || !unscaled) {
        return false;
    }
    const size_t rectangles = bandedRectangleCount(shown, inFrame);
    return tile.coarseShape ? rectangles >= FINE_SHAPE_BELOW : rectangles > COARSE_SHAPE_FROM;
}

}  // namespace

// The tile's changed rectangle (of its device pixels, which stand on the monitor's physical
// ones) is copied into its window's surface and only that part goes to the screen; the window
// keeps the rest.
void Win32Platform::presentFrame(size_t index, const FrameBuffer& frame,
                                 const ScreenRect& changed) {
    if (index >= shell_.tiles.size() || shell_.tiles[index].surface == nullptr) {
        return;
    }
    Win32Shell::TileWindow& tile = shell_.tiles[index];
    const int32_t tileWidth = std::min(tile.rect.width(), frame.width);
    const int32_t tileHeight = std::min(tile.rect.height(), frame.height);
    ScreenRect area{std::max(changed.left, 0), std::max(changed.top, 0),
                    std::min(changed.right, tileWidth), std::min(changed.bottom, tileHeight)};
    if (area.left >= area.right || area.top >= area.bottom) {
        return;
    }
    const PixelPoint origin{tile.inFrame.left, tile.inFrame.top};
    const HitMap& shown = shell_.scene->hitMap();
    const bool coarse = coarseShapeFor(
        tile, shown, {origin.x, origin.y, origin.x + tileWidth, origin.y + tileHeight});
    if (coarse != tile.coarseShape) {
        tile.coarseShape = coarse;
        area = {0, 0, tileWidth, tileHeight};
    }
    if (coarse) {
        area = alignedToCells(area, tileWidth, tileHeight);
    }
    const auto surfaceStride = static_cast<ptrdiff_t>(tile.rect.width()) * 4;
    for (int32_t row = area.top; row < area.bottom; ++row) {
        std::memcpy(tile.surface + row * surfaceStride + 4 * area.left,
                    frame.bits + static_cast<ptrdiff_t>(row) * frame.stride + 4 * area.left,
                    static_cast<size_t>(area.right - area.left) * 4u);
    }
    if (coarse) {
        fillCoveredCells(
            shown, origin, area,
            {tileWidth, tileHeight, static_cast<int32_t>(surfaceStride), tile.surface});
    }
    updateWindow(tile, {area.left, area.top, area.right, area.bottom});
}

namespace {

LRESULT handleMessage(Win32Shell& shell, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_POINTER_BUTTON:
        case WM_POINTER_MOVED:
            deliverPointer(shell, message, wParam, lParam);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            noteReleasePastHook(shell, message, static_cast<DWORD>(GetMessageTime()));
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            notePressPastHook(shell, hwnd, lParam);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_SYSCOMMAND:
            // The overlay is never minimised: its klots would still take presses unseen.
            if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_SIZE:
        case WM_SHOWWINDOW:
            askForALook(shell);
            return DefWindowProcW(hwnd, message, wParam, lParam);
        case WM_WTSSESSION_CHANGE:
            if (wParam == WTS_SESSION_LOCK || wParam == WTS_CONSOLE_DISCONNECT ||
                wParam == WTS_REMOTE_DISCONNECT) {
                letGoOfEverything(shell);
            }
            return 0;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMSUSPEND) {
                letGoOfEverything(shell);
            }
            return TRUE;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                takeEscapePastHook(shell);
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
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
        case WM_MOUSEACTIVATE:
            return CLICKS_DO_NOT_ACTIVATE;
        case WM_CLOSE:
            shell.scene->quit();
            return 0;
        case WM_COMMAND:
            dispatchCommand(*shell.scene, commandFrom(wParam));
            return 0;
        case WM_ACTIVATEAPP:
        case WM_LOOK_AGAIN:
            lookAgain(shell);
            return 0;
        case WM_TIMER:
            if (wParam == FULL_SCREEN_TIMER) {
                lookAgainForFullScreen(shell);
            } else if (wParam == TRAY_ICON_TIMER) {
                addTrayIcon(shell);
            } else if (wParam == TRAY_BALLOON_TIMER) {
                watchTrayBalloon(shell);
            }
            return 0;
        case WM_QUERY_AT_REST:
            return shell.scene->needsPass() ? 0 : 1;
        case WM_TRAY_NOTIFY:
            if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == WM_RBUTTONUP) {
                showTrayMenu(shell);
            }
            return 0;
        // The window's suggested rectangle is not taken: every tile follows the new screen.
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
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
            // A restarted shell starts with an empty notification area, and announces each
            // new taskbar button. A refused thumbnail button goes without a box, as the tray
            // menu switches gravity as well.
            if (message != 0 && message == shell.taskbarCreatedMessage) {
                addTrayIcon(shell);
                return 0;
            }
            if (message != 0 && message == shell.taskbarButtonCreatedMessage) {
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
Win32Shell* shellOfWindow(HWND hwnd, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    return reinterpret_cast<Win32Shell*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32Shell* shell = shellOfWindow(hwnd, message, lParam);
    if (shell == nullptr) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return handleMessage(*shell, hwnd, message, wParam, lParam);
}

#endif  // _WIN32
