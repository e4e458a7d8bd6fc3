// A small Windows program the end-to-end tests run beside Klotterin.exe:
//   probe command ID        posts WM_COMMAND ID to the overlay window (exit 2 if none)
//   probe target X Y W H    an ordinary window at that screen rectangle whose title counts
//                           the left presses it receives and names the last one's point in
//                           the window: "probe target 0", "probe target 1 at 50,50", ...
//   probe topmost X Y W H   the same window, topmost: it comes above the overlay
//   probe click-through X Y W H  the topmost window at half strength, transparent to input
//                           (WS_EX_LAYERED | WS_EX_TRANSPARENT)
//   probe look-again        has the overlay look at the windows on the screen now, and returns
//                           once it has
//   probe full-screen       a borderless window covering the primary monitor that takes the
//                           foreground; its title counts the left presses and the Esc presses
//                           it receives ("probe full-screen 0 0", "probe full-screen 1 0", ...),
//                           and Q closes it
//   probe text TITLE        prints the message text of the message box titled TITLE
//   probe controls TITLE    prints the text of each visible control of the window titled
//                           TITLE, a line each, in their order
//   probe focus TITLE       exits 0 when keys typed now go to the window titled TITLE, and
//                           prints the text of its control that takes them
//   probe passes N          returns once the overlay's thread has looked at its messages N
//                           times, which its main loop does once a pass
//   probe at-rest           exits 0 when the overlay's scene needs no pass (nothing moves,
//                           nothing is held), 4 while it does
//   probe old-left-release  sends a left release stamped a minute ago, told only now, as
//                           Wine tells a low-level hook of some events after newer ones
//   probe left-release      sends a left release now, where the pointer is, past the X server
//   probe session-lock      tells the overlay that the session locks, as Windows does
//   probe escape-past-hook  posts an Esc key to the overlay, as the system gives a window a
//                           key whose low-level hook did not answer in time
//   probe hooks [drop]      exits 0 while the overlay's low-level hooks are installed, 4 while
//                           they are not; with drop it first removes them, as Windows removes a
//                           hook that kept it waiting too long
//   probe hide-overlay      hides every window of the overlay, as another program may
//   probe minimise-overlay  minimises the overlay's main window, as another program may
//   probe forget-tray-icon  removes the overlay's tray icon, as a shell that ends loses it
//   probe taskbar-created   announces a new shell to every top-level window
//   probe taskbar-button-created
//                           tells the overlay window that its taskbar button exists, as the
//                           shell does
//   probe foreground        prints the foreground window's class, title and "topmost" or
//                           "not-topmost", tab-separated
//   probe deny-mutex NAME   holds a mutex of that name that no other process may open, as a
//                           copy running elevated does; prints "held" and waits
//   probe stuck-tray        a taskbar that the programs' tray icons now go to and that never
//                           answers them, as a shell that is ending; prints "ready"
//   probe end-session       tells the overlay window that the session ends, waiting at most
//                           5 s for each answer
//   probe version FILE      prints the version resource of FILE as NAME=VALUE lines
//   probe balloon           prints the screen rectangle of the balloon that shows, "left top
//                           right bottom" (exit 2 if none)
//   probe tooltips          prints a line for each tool of every tooltip window (the shell's
//                           balloons and icon tips among them): "balloon" or "tip", "shown"
//                           or "hidden", then the text with its line breaks as \n,
//                           tab-separated
//   probe resolution W H    sets the primary display to W x H pixels (exit 3 if refused)
//   probe work-area-changed announces a new work area to every top-level window, as
//                           Windows does when its taskbar moves
//   probe input X Y W H     an ordinary window at that screen rectangle that takes the
//                           keyboard and prints a line for every key press ("key VK T"),
//                           pointer move ("move X Y T", screen coordinates) and left press
//                           ("press X Y T") it receives, and "clock T" every 20 ms; T is the
//                           performance counter in microseconds, read on receipt

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

int presses = 0;
int escapes = 0;
double countsPerMicrosecond = 0.0;

// A flat colour no klot has, so a screenshot tells the window apart.
const COLORREF TARGET_COLOUR = RGB(40, 200, 200);

// A plain, visible top-level window of a class of its own, without a caption.
HWND openWindow(const char* className, WNDPROC proc, COLORREF colour, const char* title, int x,
                int y, int width, int height, DWORD extendedStyle = 0) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.hbrBackground = CreateSolidBrush(colour);
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    return CreateWindowExA(extendedStyle, className, title, WS_POPUP | WS_VISIBLE, x, y, width,
                           height, nullptr, nullptr, windowClass.hInstance, nullptr);
}

int runMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

void showPress(HWND hwnd, LPARAM point) {
    char title[64];
    std::snprintf(title, sizeof(title), "probe target %d at %d,%d", presses,
                  static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point)));
    SetWindowTextA(hwnd, title);
}

LRESULT CALLBACK targetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            ++presses;
            showPress(hwnd, lParam);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// A layered window shows at half strength.
int runTarget(int x, int y, int width, int height, DWORD extendedStyle) {
    HWND hwnd = openWindow("KlotterinProbe", targetProc, TARGET_COLOUR, "probe target 0", x, y,
                           width, height, extendedStyle);
    if (!hwnd || ((extendedStyle & WS_EX_LAYERED) != 0 &&
                  !SetLayeredWindowAttributes(hwnd, 0, 128, LWA_ALPHA))) {
        return 3;
    }
    return runMessageLoop();
}

void showFullScreenCounts(HWND hwnd) {
    char title[64];
    std::snprintf(title, sizeof(title), "probe full-screen %d %d", presses, escapes);
    SetWindowTextA(hwnd, title);
}

LRESULT CALLBACK fullScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            ++presses;
            showFullScreenCounts(hwnd);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                ++escapes;
                showFullScreenCounts(hwnd);
            } else if (wParam == 'Q') {
                DestroyWindow(hwnd);
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// As a game or a video player in full screen: no caption, the whole monitor, the foreground.
int runFullScreen(int x, int y, int width, int height) {
    HWND hwnd = openWindow("KlotterinFullScreenProbe", fullScreenProc, TARGET_COLOUR,
                           "probe full-screen 0 0", x, y, width, height);
    if (!hwnd) {
        return 3;
    }
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    return runMessageLoop();
}

// The overlay's icon is known to the shell by its window and id 1.
int forgetTrayIcon(HWND overlay) {
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof(icon);
    icon.hWnd = overlay;
    icon.uID = 1;
    return Shell_NotifyIconW(NIM_DELETE, &icon) ? 0 : 3;
}

int changeResolution(int width, int height) {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    const LONG result = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr);
    std::printf("%ld\n", result);
    return result == DISP_CHANGE_SUCCESSFUL ? 0 : 3;
}

BOOL CALLBACK printMonitor(HMONITOR handle, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(handle, &info)) {
        const RECT& b = info.rcMonitor;
        const RECT& w = info.rcWork;
        std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %d\n", b.left, b.top, b.right, b.bottom,
                    w.left, w.top, w.right, w.bottom,
                    (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? 1 : 0);
    }
    return TRUE;
}

// What Windows broadcasts when its taskbar moves; Wine 8's taskbar moves without it.
int announceWorkArea() {
    DWORD_PTR ignored = 0;
    return SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0,
                               SMTO_ABORTIFHUNG, 5000, &ignored)
               ? 0
               : 3;
}

int announceTaskbar() {
    const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
    return taskbarCreated && PostMessageW(HWND_BROADCAST, taskbarCreated, 0, 0) ? 0 : 3;
}

int announceTaskbarButton(HWND overlay) {
    const UINT buttonCreated = RegisterWindowMessageW(L"TaskbarButtonCreated");
    return buttonCreated && PostMessageW(overlay, buttonCreated, 0, 0) ? 0 : 3;
}

int printForeground() {
    HWND window = GetForegroundWindow();
    char className[128] = {};
    char title[256] = {};
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    const bool topmost = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    std::printf("%s\t%s\t%s\n", className, title, topmost ? "topmost" : "not-topmost");
    return 0;
}

// A DACL without entries grants nothing: every other open of the mutex is refused.
int denyMutex(const char* name) {
    SECURITY_DESCRIPTOR descriptor;
    ACL acl;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !InitializeAcl(&acl, sizeof(acl), ACL_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, &acl, FALSE)) {
        return 3;
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    if (!CreateMutexA(&attributes, TRUE, name) || GetLastError() == ERROR_ALREADY_EXISTS) {
        return 3;
    }
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}

LRESULT CALLBACK stuckTrayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        Sleep(INFINITE);
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Shell_NotifyIcon sends its request to the first window of the taskbar's class, the newest.
int runStuckTray() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = stuckTrayProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Shell_TrayWnd";
    if (!RegisterClassW(&windowClass) ||
        !CreateWindowExW(WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, windowClass.hInstance, nullptr)) {
        return 3;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return runMessageLoop();
}

// As Windows asks every program at a log-off; what the program does then is seen in its files.
int endSession(HWND overlay) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(overlay, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                        &ignored);
    SendMessageTimeoutW(overlay, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000,
                        &ignored);
    return 0;
}

void printValue(const char* name, const wchar_t* value) {
    char text[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof(text) - 1, nullptr, nullptr);
    std::printf("%s=%s\n", name, text);
}

void printNumbers(const char* name, DWORD high, DWORD low) {
    std::printf("%s=%lu.%lu.%lu.%lu\n", name, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF);
}

// Read as Explorer reads it: the first translation names the string table.
int printVersion(const char* file) {
    wchar_t path[MAX_PATH] = {};
    MultiByteToWideChar(CP_UTF8, 0, file, -1, path, MAX_PATH - 1);
    DWORD handle = 0;
    std::vector<char> data(GetFileVersionInfoSizeW(path, &handle));
    if (data.empty() || !GetFileVersionInfoW(path, 0, data.size(), data.data())) {
        return 2;
    }
    void* found = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data.data(), L"\\", &found, &size) || size < sizeof(VS_FIXEDFILEINFO)) {
        return 3;
    }
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
    printNumbers("FixedFileVersion", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printNumbers("FixedProductVersion", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &found, &size) || size < 4) {
        return 3;
    }
    const auto* translation = static_cast<const WORD*>(found);
    wchar_t table[64];
    std::swprintf(table, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const char* name : {"ProductName", "FileDescription", "FileVersion", "ProductVersion",
                             "LegalCopyright", "OriginalFilename"}) {
        const std::wstring query = table + std::wstring(name, name + std::strlen(name));
        if (VerQueryValueW(data.data(), query.c_str(), &found, &size)) {
            printValue(name, static_cast<const wchar_t*>(found));
        }
    }
    return 0;
}

// A tooltip's tool record as the tooltip's own process lays it out: the shell may be a 64-bit
// process beside a 32-bit probe, or a 32-bit one beside a 64-bit probe.
template <typename Pointer>
struct ToolRecord {
    UINT cbSize;
    UINT uFlags;
    alignas(Pointer) Pointer hwnd;
    Pointer uId;
    RECT rect;
    Pointer hinst;
    Pointer lpszText;
    Pointer lParam;
    Pointer lpReserved;
};
static_assert(sizeof(ToolRecord<uint64_t>) == 72 && sizeof(ToolRecord<uint32_t>) == 48);

// The record and the text buffer are lent in the tooltip's process, filled there and read
// back.
template <typename Pointer>
std::string toolText(HANDLE process, HWND window, WPARAM index) {
    struct Remote {
        ToolRecord<Pointer> tool;
        wchar_t text[1024];
    };
    auto* remote = static_cast<Remote*>(
        VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
    if (!remote) {
        return "";
    }
    Remote local{};
    local.tool.cbSize = sizeof(local.tool);
    local.tool.lpszText = static_cast<Pointer>(reinterpret_cast<uintptr_t>(remote->text));
    SIZE_T moved = 0;
    WriteProcessMemory(process, remote, &local, sizeof(local), &moved);
    SendMessageW(window, TTM_ENUMTOOLSW, index, reinterpret_cast<LPARAM>(&remote->tool));
    ReadProcessMemory(process, remote, &local, sizeof(local), &moved);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    local.text[1023] = 0;
    char bytes[4096] = {};
    WideCharToMultiByte(CP_UTF8, 0, local.text, -1, bytes, sizeof(bytes) - 1, nullptr, nullptr);
    std::string text;
    for (const char* c = bytes; *c; ++c) {
        text += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    }
    return text;
}

// The screen rectangle of the first balloon that shows, as "left top right bottom"; 2 when
// none shows.
int printShownBalloon() {
    for (HWND window = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); window;
         window = FindWindowExW(nullptr, window, TOOLTIPS_CLASSW, nullptr)) {
        RECT r{};
        if (IsWindowVisible(window) && (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0 &&
            GetWindowRect(window, &r)) {
            std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
            return 0;
        }
    }
    return 2;
}

BOOL CALLBACK printTooltip(HWND window, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (std::wcscmp(className, TOOLTIPS_CLASSW) != 0) {
        return TRUE;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION,
        FALSE, processId);
    if (!process) {
        return TRUE;
    }
    BOOL probeEmulated = FALSE;
    BOOL tooltipEmulated = FALSE;
    IsWow64Process(GetCurrentProcess(), &probeEmulated);
    IsWow64Process(process, &tooltipEmulated);
    const bool wide = !tooltipEmulated && (sizeof(void*) == 8 || probeEmulated);
    const bool balloon = (GetWindowLongW(window, GWL_STYLE) & TTS_BALLOON) != 0;
    const bool shown = IsWindowVisible(window);
    const auto tools = SendMessageW(window, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < tools; ++i) {
        const auto index = static_cast<WPARAM>(i);
        const std::string text = wide ? toolText<uint64_t>(process, window, index)
                                      : toolText<uint32_t>(process, window, index);
        std::printf("%s\t%s\t%s\n", balloon ? "balloon" : "tip", shown ? "shown" : "hidden",
                    text.c_str());
    }
    CloseHandle(process);
    return TRUE;
}

long long microsecondsNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<long long>(static_cast<double>(now.QuadPart) / countsPerMicrosecond);
}

void reportPointer(const char* what, HWND hwnd, LPARAM lParam, long long time) {
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ClientToScreen(hwnd, &point);
    std::printf("%s %ld %ld %lld\n", what, point.x, point.y, time);
}

// Each line is flushed at once: the reader timestamps it on arrival to relate the two clocks.
LRESULT CALLBACK inputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    long long time = microsecondsNow();
    switch (message) {
        case WM_KEYDOWN:
            std::printf("key %u %lld\n", static_cast<unsigned>(wParam), time);
            break;
        case WM_MOUSEMOVE:
            reportPointer("move", hwnd, lParam, time);
            break;
        case WM_LBUTTONDOWN:
            reportPointer("press", hwnd, lParam, time);
            break;
        case WM_TIMER:
            std::printf("clock %lld\n", time);
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    std::fflush(stdout);
    return 0;
}

int runInput(int x, int y, int width, int height) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    countsPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    HWND hwnd = openWindow("KlotterinInputProbe", inputProc, RGB(200, 40, 200), "probe input", x, y,
                           width, height);
    if (!hwnd) {
        return 3;
    }
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetTimer(hwnd, 1, 20, nullptr);
    return runMessageLoop();
}

// Each message sent waits for the overlay's thread to take it; the pause lets the next one
// arrive after that look at the queue has ended.
int waitForPasses(HWND overlay, int passes) {
    for (int i = 0; i < passes; ++i) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(overlay, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored)) {
            return 3;
        }
        Sleep(1);
    }
    return 0;
}

// The overlay's own query (platform/win32/win32_shell.h, WM_QUERY_AT_REST).
int askAtRest(HWND overlay) {
    DWORD_PTR atRest = 0;
    if (!SendMessageTimeoutW(overlay, WM_USER + 3, 0, 0, SMTO_NORMAL, 30000, &atRest)) {
        return 3;
    }
    return atRest == 1 ? 0 : 4;
}

// The overlay's hook thread answers its test message (platform/win32/win32_shell.h,
// DROP_HOOKS_MESSAGE) through its message-only window.
int askHooks(bool drop) {
    HWND device = FindWindowExW(HWND_MESSAGE, nullptr, L"Klotterin device buttons", nullptr);
    DWORD_PTR installed = 0;
    if (!device ||
        !SendMessageTimeoutW(device, RegisterWindowMessageW(L"Klotterin test: drop the hooks"),
                             drop ? 1 : 0, 0, SMTO_NORMAL, 30000, &installed)) {
        return 2;
    }
    return installed == 1 ? 0 : 4;
}

BOOL CALLBACK hideOverlayWindow(HWND window, LPARAM) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wcscmp(name, L"Klotterin") == 0 || std::wcscmp(name, L"Klotterin tile") == 0) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

// Without a move: the release is where the pointer is, and the X pointer is not warped. Stamped
// that many milliseconds ago; 0 leaves the stamp to the system.
int sendLeftRelease(DWORD ago) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    input.mi.time = ago != 0 ? GetTickCount() - ago : 0;
    return SendInput(1, &input, sizeof(input)) == 1 ? 0 : 3;
}

// Prints the control's text as a line, UTF-8. GetWindowText would only read the caption of
// another process's control.
void printControlText(HWND control) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &length);
    std::vector<wchar_t> text(length + 1);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_NORMAL, 5000, &ignored);
    std::vector<char> utf8(text.size() * 3 + 1);
    WideCharToMultiByte(CP_UTF8, 0, text.data(), -1, utf8.data(), static_cast<int>(utf8.size()),
                        nullptr, nullptr);
    std::printf("%s\n", utf8.data());
}

// The window is the foreground window, and the keyboard focus of its thread is on it or on
// one of its controls.
int printFocus(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    if (!window || GetForegroundWindow() != window) {
        return 2;
    }
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread)) {
        return 3;
    }
    if (thread.hwndFocus != window && !IsChild(window, thread.hwndFocus)) {
        return 2;
    }
    printControlText(thread.hwndFocus);
    return 0;
}

BOOL CALLBACK printVisibleControl(HWND control, LPARAM) {
    if (IsWindowVisible(control)) {
        printControlText(control);
    }
    return TRUE;
}

// The visible controls of the window titled TITLE, in their order, each a line of its text.
int printControls(const char* title) {
    HWND window = FindWindowA(nullptr, title);
    if (!window) {
        return 2;
    }
    EnumChildWindows(window, printVisibleControl, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    HWND overlay = FindWindowW(L"Klotterin", L"Klotterin");
    if (argc == 3 && std::strcmp(argv[1], "command") == 0) {
        if (!overlay) {
            return 2;
        }
        return PostMessageW(overlay, WM_COMMAND, std::strtoul(argv[2], nullptr, 10), 0) ? 0 : 3;
    }
    if (argc == 2 && std::strcmp(argv[1], "forget-tray-icon") == 0) {
        return overlay ? forgetTrayIcon(overlay) : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "taskbar-created") == 0) {
        return announceTaskbar();
    }
    if (argc == 2 && std::strcmp(argv[1], "taskbar-button-created") == 0) {
        return overlay ? announceTaskbarButton(overlay) : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "foreground") == 0) {
        return printForeground();
    }
    if (argc == 2 && std::strcmp(argv[1], "end-session") == 0) {
        return overlay ? endSession(overlay) : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "stuck-tray") == 0) {
        return runStuckTray();
    }
    if (argc == 3 && std::strcmp(argv[1], "deny-mutex") == 0) {
        return denyMutex(argv[2]);
    }
    if (argc == 2 && std::strcmp(argv[1], "work-area-changed") == 0) {
        return announceWorkArea();
    }
    if (argc == 4 && std::strcmp(argv[1], "resolution") == 0) {
        return changeResolution(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    if (argc == 2 && std::strcmp(argv[1], "monitors") == 0) {
        return EnumDisplayMonitors(nullptr, nullptr, printMonitor, 0) ? 0 : 3;
    }
    if (argc == 2 && std::strcmp(argv[1], "display-changed") == 0) {
        return overlay && PostMessageW(overlay, WM_DISPLAYCHANGE, 32, 0) ? 0 : 3;
    }
    if (argc == 2 && std::strcmp(argv[1], "tooltips") == 0) {
        EnumWindows(printTooltip, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "balloon") == 0) {
        return printShownBalloon();
    }
    if (argc == 3 && std::strcmp(argv[1], "version") == 0) {
        return printVersion(argv[2]);
    }
    const bool topmost = argc == 6 && std::strcmp(argv[1], "topmost") == 0;
    const bool clickThrough = argc == 6 && std::strcmp(argv[1], "click-through") == 0;
    if (topmost || clickThrough || (argc == 6 && std::strcmp(argv[1], "target") == 0)) {
        const DWORD style = clickThrough ? WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT
                            : topmost    ? WS_EX_TOPMOST
                                         : 0;
        return runTarget(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                         std::atoi(argv[5]), style);
    }
    if (argc == 2 && std::strcmp(argv[1], "look-again") == 0) {
        DWORD_PTR ignored = 0;
        return overlay &&
                       SendMessageTimeoutW(overlay, WM_USER + 2, 0, 0, SMTO_NORMAL, 30000, &ignored)
                   ? 0
                   : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "full-screen") == 0) {
        return runFullScreen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    if (argc == 6 && std::strcmp(argv[1], "full-screen") == 0) {
        return runFullScreen(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                             std::atoi(argv[5]));
    }
    if (argc == 3 && std::strcmp(argv[1], "text") == 0) {
        HWND box = FindWindowA(nullptr, argv[2]);
        if (!box) {
            return 2;
        }
        // A message box shows its text in the static control with id 0xFFFF.
        char text[1024] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
        std::printf("%s\n", text);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "controls") == 0) {
        return printControls(argv[2]);
    }
    if (argc == 6 && std::strcmp(argv[1], "input") == 0) {
        return runInput(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]));
    }
    if (argc == 3 && std::strcmp(argv[1], "passes") == 0) {
        return overlay ? waitForPasses(overlay, std::atoi(argv[2])) : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "at-rest") == 0) {
        return overlay ? askAtRest(overlay) : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "old-left-release") == 0) {
        return sendLeftRelease(60000);
    }
    if (argc == 2 && std::strcmp(argv[1], "left-release") == 0) {
        return sendLeftRelease(0);
    }
    if (argc == 2 && std::strcmp(argv[1], "session-lock") == 0) {
        return overlay && SendMessageW(overlay, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0) == 0 ? 0
                                                                                                : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "escape-past-hook") == 0) {
        return overlay && PostMessageW(overlay, WM_KEYDOWN, VK_ESCAPE, 1) ? 0 : 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "focus") == 0) {
        return printFocus(argv[2]);
    }
    if ((argc == 2 || (argc == 3 && std::strcmp(argv[2], "drop") == 0)) &&
        std::strcmp(argv[1], "hooks") == 0) {
        return askHooks(argc == 3);
    }
    if (argc == 2 && std::strcmp(argv[1], "hide-overlay") == 0) {
        return overlay && EnumWindows(hideOverlayWindow, 0) ? 0 : 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "minimise-overlay") == 0) {
        return overlay ? (ShowWindow(overlay, SW_MINIMIZE), 0) : 2;
    }
    std::fprintf(
        stderr,
        "usage: probe command ID | target X Y W H | topmost X Y W H | click-through X Y W H | "
        "look-again | full-screen [X Y W H] | "
        "text TITLE | focus TITLE | passes N | at-rest | old-left-release | escape-past-hook | "
        "hooks [drop] | hide-overlay | minimise-overlay | left-release | session-lock | "
        "input X Y W H | forget-tray-icon | taskbar-created | taskbar-button-created | "
        "foreground | deny-mutex NAME | stuck-tray | end-session | version FILE | resolution W H | "
        "tooltips | "
        "monitors | "
        "display-changed\n");
    return 1;
}
