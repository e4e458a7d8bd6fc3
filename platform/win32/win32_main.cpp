#ifdef _WIN32

#include "app/scene.h"
#include "platform/win32/win32_shell.h"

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

// At most one message a pass, so a backlog drains over the following frames.
void pumpMessage(Scene& scene) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        return;
    }
    if (message.message == WM_QUIT) {
        scene.quit();
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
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
        return 1;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterFrequency = static_cast<double>(frequency.QuadPart);

    Win32Platform platform;
    Scene scene(platform);
    initOverlayWindow(hInstance, scene);
    scene.start();
    previousCounter = readCounter();

    while (scene.running) {
        const float frameTime = measureFrameTime();
        pumpMessage(scene);
        scene.runPass(frameTime);
        Sleep(1);
    }

    shutDown(Ending::Orderly);
    return 0;
}

#endif  // _WIN32
