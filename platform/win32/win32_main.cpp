#ifdef _WIN32

#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

HANDLE instanceMutex = nullptr;
double counterFrequency = 0.0;
LONGLONG previousCounter = 0;

LONGLONG readCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Seconds since the previous call.
float measureFrameTime() {
    LONGLONG now = readCounter();
    const auto frameTime =
        static_cast<float>(static_cast<double>(now - previousCounter) / counterFrequency);
    previousCounter = now;
    return frameTime;
}

// Every message waiting, hooks and sent messages included, so no input queues up behind a
// pass.
void pumpMessages(Scene& scene) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            scene.quit();
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Blocks until a message or input arrives (the hooks' calls among them), or the time is up.
void waitForMessages(DWORD milliseconds) {
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// Counts of the performance counter between two refreshes of the display; 60 Hz where the
// display does not say.
LONGLONG refreshPeriod() {
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    DWORD hertz = 0;
    if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        hertz = mode.dmDisplayFrequency;
    }
    // 0 and 1 stand for the hardware's default rate.
    if (hertz <= 1) {
        hertz = 60;
    }
    return static_cast<LONGLONG>(counterFrequency / hertz);
}

// Passes paced to the display while anything moves; a wait for input when nothing does. The
// fine timer is asked for only while passes run.
void runLoop(Scene& scene) {
    const LONGLONG period = refreshPeriod();
    LONGLONG nextPass = readCounter();
    bool fineTimer = false;
    while (scene.running()) {
        pumpMessages(scene);
        if (!scene.running()) {
            break;
        }
        if (!scene.needsPass()) {
            if (fineTimer) {
                timeEndPeriod(1);
                fineTimer = false;
            }
            waitForMessages(INFINITE);
            // Time spent waiting is no time the world missed.
            previousCounter = readCounter();
            nextPass = previousCounter;
            continue;
        }
        if (!fineTimer) {
            timeBeginPeriod(1);
            fineTimer = true;
        }
        const LONGLONG now = readCounter();
        if (now < nextPass) {
            const double milliseconds =
                static_cast<double>(nextPass - now) * 1000.0 / counterFrequency;
            waitForMessages(std::max<DWORD>(static_cast<DWORD>(milliseconds), 1));
            continue;
        }
        // A pass that ran late does not make the next ones hurry.
        nextPass = std::max(nextPass + period, now);
        scene.runPass(measureFrameTime());
    }
    if (fineTimer) {
        timeEndPeriod(1);
    }
}

// The copy that runs shows that it does; one that has no window yet is not told.
void tellTheRunningCopy() {
    if (HWND running = FindWindowW(L"Klotterin", nullptr)) {
        PostMessageW(running, RegisterWindowMessageW(ALREADY_RUNNING_MESSAGE), 0, 0);
    }
}

}  // namespace

void shutDown(Ending ending) {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    removeTrayIcon();
    // Released before the save, so a new copy may start while the file is written.
    if (instanceMutex) {
        ReleaseMutex(instanceMutex);
        CloseHandle(instanceMutex);
        instanceMutex = nullptr;
    }
    if (ending == Ending::SessionEnd) {
        shell.scene->saveAtSessionEnd();
    } else {
        shell.scene->saveAtExit();
    }
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    instanceMutex = CreateMutexW(nullptr, TRUE, L"one_instance_only_some_num_1982756");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        tellTheRunningCopy();
        return 1;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterFrequency = static_cast<double>(frequency.QuadPart);

    Win32Platform platform;
    Scene scene(platform);
    initOverlayWindow(hInstance, scene);
    // Measured once the overlay's taskbar button is there: Wine 8 shows its taskbar only then.
    scene.start(measureDesktop());
    previousCounter = readCounter();
    runLoop(scene);

    shutDown(Ending::Orderly);
    return 0;
}

#endif  // _WIN32
