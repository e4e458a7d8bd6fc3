#ifdef _WIN32

#include "app/main_loop.h"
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

void measureFrameTime() {
    LONGLONG now = readCounter();
    frameTime = static_cast<float>(static_cast<double>(now - previousCounter) / counterFrequency);
    previousCounter = now;
}

// At most one message a pass, so a backlog drains over the following frames.
void pumpMessage() {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        return;
    }
    if (message.message == WM_QUIT) {
        running = false;
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

}  // namespace

void shutDown() {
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
    saveSceneAtExit();
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    instanceMutex = CreateMutexW(nullptr, TRUE, L"one_instance_only_some_num_1982756");
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        return 1;
    }

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    counterFrequency = static_cast<double>(frequency.QuadPart);

    initOverlayWindow(hInstance);
    startScene();
    previousCounter = readCounter();

    while (running) {
        measureFrameTime();
        pumpMessage();
        runPass();
        Sleep(1);
    }

    shutDown();
    return 0;
}

#endif  // _WIN32
