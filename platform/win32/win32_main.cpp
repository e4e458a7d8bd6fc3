#ifdef _WIN32

#include "app/scene.h"
#include "platform/win32/win32_shell.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

LONGLONG readCounter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Seconds since the previous call.
float measureFrameTime(Win32Shell& shell) {
    LONGLONG now = readCounter();
    const auto frameTime = static_cast<float>(static_cast<double>(now - shell.previousCounter) /
                                              shell.counterFrequency);
    shell.previousCounter = now;
    return frameTime;
}

// Every message waiting, hooks and sent messages included, so no input queues up behind a
// pass.
void pumpMessages(Scene& scene) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            scene.quit();
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Blocks until a message or input arrives (the hooks' calls among them), or the time is up.
void waitForMessages(DWORD milliseconds) {
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

// Counts of the performance counter between two refreshes of the display; 60 Hz where the
// display does not say.
LONGLONG refreshPeriod(const Win32Shell& shell) {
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
    return static_cast<LONGLONG>(shell.counterFrequency / hertz);
}

// Passes paced to the display while anything moves; a wait for input when nothing does. The
// fine timer is asked for only while passes run.
void runLoop(Win32Shell& shell) {
    Scene& scene = *shell.scene;
    const LONGLONG period = refreshPeriod(shell);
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
            shell.previousCounter = readCounter();
            nextPass = shell.previousCounter;
            continue;
        }
        if (!fineTimer) {
            timeBeginPeriod(1);
            fineTimer = true;
        }
        const LONGLONG now = readCounter();
        if (now < nextPass) {
            const double milliseconds =
                static_cast<double>(nextPass - now) * 1000.0 / shell.counterFrequency;
            waitForMessages(std::max<DWORD>(static_cast<DWORD>(milliseconds), 1));
            continue;
        }
        // A pass that ran late does not make the next ones hurry.
        nextPass = std::max(nextPass + period, now);
        scene.runPass(measureFrameTime(shell));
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

void shutDown(Win32Shell& shell, Ending ending) {
    if (shell.shutDown) {
        return;
    }
    shell.shutDown = true;
    if (shell.ending.exchange(true)) {
        // The Esc thread has saved the scene and ends the process.
        Sleep(INFINITE);
    }
    removeTrayIcon(shell);
    // Released before the save, so a new copy may start while the file is written.
    if (shell.instanceMutex) {
        ReleaseMutex(shell.instanceMutex);
        CloseHandle(shell.instanceMutex);
        shell.instanceMutex = nullptr;
    }
    if (ending == Ending::SessionEnd) {
        shell.scene->saveAtSessionEnd();
    } else {
        shell.scene->saveAtExit();
    }
}

void endProcess(const Win32Shell& shell) {
    endInputThreads(shell);
    TerminateProcess(GetCurrentProcess(), 0);
    // TerminateProcess of the process itself does not return.
    ExitProcess(0);
}

int WINAPI wWinMain(HINSTANCE hInstance, HINSTANCE, PWSTR, int) {
    Win32Shell shell;
    shell.instanceMutex = CreateMutexW(nullptr, TRUE, L"one_instance_only_some_num_1982756");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        tellTheRunningCopy();
        return 1;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    shell.counterFrequency = static_cast<double>(frequency.QuadPart);

    Win32Platform platform(shell);
    Scene scene(platform);
    initOverlayWindow(shell, hInstance, scene);
    // Measured once the set-up is done, where the taskbar used to be read: a probe program
    // that measured earlier in its life read Wine 8's taskbar as 0, 0, 0, 0.
    scene.start(measureDesktop());
    shell.previousCounter = readCounter();
    runLoop(shell);

    shutDown(shell, Ending::Orderly);
    // Ends here, before the shell and the scene go out of scope, and at once: the scene is
    // saved, and a process torn down piece by piece was killed by a fault in Wine now and then
    // (exit by signal 11).
    endProcess(shell);
}

#endif  // _WIN32
