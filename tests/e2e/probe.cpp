// A small Windows program the end-to-end tests run beside Klotterin.exe:
//   probe command ID        posts WM_COMMAND ID to the overlay window (exit 2 if none)
//   probe target X Y W H    an ordinary window at that screen rectangle whose title counts
//                           the left presses it receives: "probe target 0", "probe target 1", ...
//   probe text TITLE        prints the message text of the message box titled TITLE
//   probe input X Y W H     an ordinary window at that screen rectangle that takes the
//                           keyboard and prints a line for every key press ("key VK T"),
//                           pointer move ("move X Y T", screen coordinates) and left press
//                           ("press X Y T") it receives, and "clock T" every 20 ms; T is the
//                           performance counter in microseconds, read on receipt

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int presses = 0;
double countsPerMicrosecond = 0.0;

void showPresses(HWND hwnd) {
    char title[64];
    std::snprintf(title, sizeof(title), "probe target %d", presses);
    SetWindowTextA(hwnd, title);
}

LRESULT CALLBACK targetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            ++presses;
            showPresses(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

int runTarget(int x, int y, int width, int height) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = targetProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    // A flat colour no klot has, so a screenshot tells it apart.
    windowClass.hbrBackground = CreateSolidBrush(RGB(40, 200, 200));
    windowClass.lpszClassName = "KlotterinProbe";
    RegisterClassA(&windowClass);
    HWND hwnd = CreateWindowExA(0, "KlotterinProbe", "probe target 0", WS_POPUP | WS_VISIBLE, x, y,
                                width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!hwnd) {
        return 3;
    }
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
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
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = inputProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    windowClass.hbrBackground = CreateSolidBrush(RGB(200, 40, 200));
    windowClass.lpszClassName = "KlotterinInputProbe";
    RegisterClassA(&windowClass);
    HWND hwnd = CreateWindowExA(0, "KlotterinInputProbe", "probe input", WS_POPUP | WS_VISIBLE, x,
                                y, width, height, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!hwnd) {
        return 3;
    }
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetTimer(hwnd, 1, 20, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        DispatchMessageA(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "command") == 0) {
        HWND overlay = FindWindowW(L"Klotterin", L"Klotterin");
        if (!overlay) {
            return 2;
        }
        return PostMessageW(overlay, WM_COMMAND, std::strtoul(argv[2], nullptr, 10), 0) ? 0 : 3;
    }
    if (argc == 6 && std::strcmp(argv[1], "target") == 0) {
        return runTarget(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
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
    if (argc == 6 && std::strcmp(argv[1], "input") == 0) {
        return runInput(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                        std::atoi(argv[5]));
    }
    std::fprintf(stderr, "usage: probe command ID | target X Y W H | text TITLE | input X Y W H\n");
    return 1;
}
