#ifdef _WIN32

#include "app/commands.h"
#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <cstdio>
#include <cstring>

Win32Shell shell;

namespace {

void registerWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = shell.instance;
    windowClass.hIcon = LoadIconA(shell.instance, MAKEINTRESOURCEA(LARGE_ICON_ID));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_HAND);
    windowClass.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    windowClass.lpszClassName = L"Klotterin";
    windowClass.hIconSm = LoadIconA(shell.instance, MAKEINTRESOURCEA(SMALL_ICON_ID));
    RegisterClassExW(&windowClass);
}

// The 32-bit top-down DIB section the renderer writes into; false after the failure box.
bool createFrameBuffer(OverlayWindow& overlay) {
    shell.memoryDc = CreateCompatibleDC(nullptr);
    if (shell.memoryDc) {
        BITMAPINFOHEADER& header = shell.info.bmiHeader;
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = overlay.screenWidth;
        header.biHeight = -overlay.screenHeight;
        header.biPlanes = 1;
        header.biBitCount = 32;
        header.biCompression = BI_RGB;
        void* bits = nullptr;
        shell.bitmap =
            CreateDIBSection(shell.memoryDc, &shell.info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (shell.bitmap) {
            overlay.attachFrame(static_cast<uint8_t*>(bits));
            return true;
        }
        DeleteDC(shell.memoryDc);
        shell.memoryDc = nullptr;
        shell.info = BITMAPINFO{};
    }
    overlay.frame = FrameBuffer{};
    MessageBoxW(nullptr, L"Failed CreateCompatibleBitmap", L"Error", MB_OK);
    return false;
}

// The old frame's memory goes with its bitmap and memory DC.
void releaseFrameBuffer() {
    if (shell.bitmap) {
        DeleteObject(shell.bitmap);
        shell.bitmap = nullptr;
    }
    if (shell.memoryDc) {
        DeleteDC(shell.memoryDc);
        shell.memoryDc = nullptr;
    }
    shell.info = BITMAPINFO{};
}

// The primary screen as the process measures it.
RECT desktopRect() {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}

// A new resolution, a rotated display or a moved taskbar: the window, its frame and the
// world follow the screen as it is now.
void followScreen() {
    Scene& scene = *shell.scene;
    const RECT desktop = desktopRect();
    releaseFrameBuffer();
    scene.window.measureScreen(desktop.right, desktop.bottom);
    if (!createFrameBuffer(scene.window)) {
        return;
    }
    SetWindowPos(shell.hwnd, HWND_TOPMOST, 0, 0, desktop.right, desktop.bottom, SWP_NOACTIVATE);
    shell.displayDpi = measureDisplayDpi(desktop.right, desktop.bottom);
    scene.changeScreen();
}

// The thumbnail button sends its id in the low word and THBN_CLICKED in the high word; every
// other id stands as it came.
uint32_t commandFrom(WPARAM wParam) {
    return LOWORD(wParam) == CMD_THUMB_GRAVITY ? CMD_THUMB_GRAVITY : static_cast<uint32_t>(wParam);
}

}  // namespace

void initOverlayWindow(HINSTANCE instance, Scene& scene) {
    shell.instance = instance;
    shell.scene = &scene;
    std::memset(shell.tipText, 0, sizeof(shell.tipText));
    std::strcpy(shell.tipText, "Klotterin");
    shell.taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");

    registerWindowClass();
    shell.hwnd = CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST, L"Klotterin",
                                 L"Klotterin", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1000, nullptr,
                                 nullptr, instance, nullptr);

    if (!installHooks()) {
        return;
    }
    if (!setUpTaskbarButton()) {
        return;
    }
    ShowWindow(shell.hwnd, SW_SHOWDEFAULT);

    const RECT desktop = desktopRect();
    scene.window.measureScreen(desktop.right, desktop.bottom);
    if (!createFrameBuffer(scene.window)) {
        return;
    }
    GdiFlush();

    // The store is still empty: a transparent frame that gives the window the screen's size.
    scene.show();
    shell.displayDpi = measureDisplayDpi(scene.window.screenWidth, scene.window.screenHeight);
    addTrayIcon();
    watchForFullScreen();
}

// Only the changed rectangle is copied to the screen; the window keeps the rest.
void Win32Platform::presentFrame(const FrameBuffer& frame, const ScreenRect& changed) {
    HGDIOBJ replaced = SelectObject(shell.memoryDc, shell.bitmap);
    POINT destination{0, 0};
    ClientToScreen(shell.hwnd, &destination);
    SIZE size{frame.width, frame.height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const RECT dirty{changed.left, changed.top, changed.right, changed.bottom};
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
        char text[300];
        std::snprintf(text, sizeof(text), "Failed to update window: 0x%lx", GetLastError());
        wchar_t wide[300];
        MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 300);
        MessageBoxW(nullptr, wide, L"Error", MB_OK);
    }
    ReleaseDC(shell.hwnd, screen);
    SelectObject(shell.memoryDc, replaced);
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                shell.scene->quit();
                return 1;
            }
            return 0;
        case WM_DESTROY:
            releaseTaskbarList();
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
            checkForFullScreen();
            return 0;
        case WM_TRAY_NOTIFY:
            if (LOWORD(lParam) == WM_LBUTTONUP || LOWORD(lParam) == WM_RBUTTONUP) {
                showTrayMenu();
            }
            return 0;
        case WM_DISPLAYCHANGE:
            followScreen();
            return 0;
        case WM_SETTINGCHANGE:
            if (wParam == SPI_SETWORKAREA) {
                followScreen();
            }
            return 0;
        case WM_ENDSESSION:
            // Windows ends the process soon after this returns, without the orderly exit.
            if (wParam) {
                shutDown(Ending::SessionEnd);
                shell.scene->quit();
            }
            return 0;
        default:
            // A restarted shell starts with an empty notification area and new taskbar
            // buttons; both items are given to it again. A refused thumbnail button goes
            // without the set-up's box, as the tray menu switches gravity as well.
            if (message != 0 && message == shell.taskbarCreatedMessage) {
                addTrayIcon();
                addThumbnailButton();
                return 0;
            }
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

#endif  // _WIN32
