#ifdef _WIN32

#include "app/notices.h"
#include "app/pass_pacer.h"
#include "app/scene.h"
#include "app/scene_lock.h"
#include "platform/win32/win32_shell.h"

#include <mmsystem.h>

#include <algorithm>
#include <chrono>

namespace {

// The performance counter's time, in whole nanoseconds as far as its frequency allows.
PassPacer::Time readClock(const Win32Shell& shell) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const auto frequency = static_cast<LONGLONG>(shell.counterFrequency);
    const LONGLONG seconds = now.QuadPart / frequency;
    const LONGLONG rest = now.QuadPart % frequency;
    return std::chrono::seconds(seconds) + PassPacer::Time(rest * 1'000'000'000LL / frequency);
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

// The time between two refreshes of the display; 60 Hz where the display does not say.
PassPacer::Time refreshPeriod() {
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
    return std::chrono::duration_cast<PassPacer::Time>(std::chrono::seconds(1)) / hertz;
}

// The fine timer is asked for only while passes run.
void runLoop(Win32Shell& shell) {
    Scene& scene = *shell.scene;
    PassPacer pacer(refreshPeriod());
    bool fineTimer = false;
    for (pumpMessages(scene); scene.running(); pumpMessages(scene)) {
        const PassPacer::Step step = pacer.next(scene.needsPass(), readClock(shell));
        const bool resting = step.action == PassPacer::Step::Action::Rest;
        if (!resting && !fineTimer) {
            timeBeginPeriod(1);
            fineTimer = true;
        } else if (resting && fineTimer) {
            timeEndPeriod(1);
            fineTimer = false;
        }
        switch (step.action) {
            case PassPacer::Step::Action::Rest:
            case PassPacer::Step::Action::WaitForDisplay:
                waitForMessages(INFINITE);
                break;
            case PassPacer::Step::Action::WaitUntil: {
                const auto milliseconds =
                    std::chrono::ceil<std::chrono::milliseconds>(step.until - readClock(shell));
                waitForMessages(static_cast<DWORD>(std::max<long long>(milliseconds.count(), 1)));
                break;
            }
            case PassPacer::Step::Action::Pass:
                scene.runPass(step.worldSeconds);
                break;
        }
    }
    if (fineTimer) {
        timeEndPeriod(1);
    }
}

// The native program takes the same lock beside the standard save file where Klotterin.exe
// runs under Wine in its save folder: the handle holds it for the process's life. False when
// another program holds it; a lock that cannot be made keeps no one from starting.
bool takeSceneLock(Platform& platform) {
    const std::wstring path =
        sceneLockPathFor(platform.knownFolderPath(), platform.workingDirectory());
    HANDLE lock = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (lock == INVALID_HANDLE_VALUE) {
        return true;
    }
    OVERLAPPED firstByte{};
    return LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &firstByte) != FALSE;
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
    // At the session's end the scene is saved first: Windows ends the process soon, and the
    // shell, ending too, may keep the icon's removal waiting.
    if (ending == Ending::SessionEnd) {
        shell.scene->saveAtSessionEnd();
    }
    removeTrayIcon(shell);
    // Released before the orderly save, so a new copy may start while the file is written.
    if (shell.instanceMutex) {
        ReleaseMutex(shell.instanceMutex);
        CloseHandle(shell.instanceMutex);
        shell.instanceMutex = nullptr;
    }
    if (ending == Ending::Orderly) {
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
    // A copy that runs elevated made a mutex this one may not open.
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || (!shell.instanceMutex && error == ERROR_ACCESS_DENIED)) {
        tellTheRunningCopy();
        return 1;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    shell.counterFrequency = static_cast<double>(frequency.QuadPart);

    Win32Platform platform(shell);
    if (!takeSceneLock(platform)) {
        MessageBoxW(nullptr, ALREADY_RUNNING_NOTICE.text, ALREADY_RUNNING_NOTICE.title, MB_OK);
        return 1;
    }
    Scene scene(platform);
    initOverlayWindow(shell, hInstance, scene);
    // Measured once the set-up is done, where the taskbar used to be read: a probe program
    // that measured earlier in its life read Wine 8's taskbar as 0, 0, 0, 0.
    scene.start(measureScreen().desktop);
    runLoop(shell);

    shutDown(shell, Ending::Orderly);
    // Ends here, before the shell and the scene go out of scope, and at once: the scene is
    // saved, and a process torn down piece by piece was killed by a fault in Wine now and then
    // (exit by signal 11).
    endProcess(shell);
}

#endif  // _WIN32
