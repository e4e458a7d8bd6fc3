#pragma once

#include "app/platform.h"
#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "physics/physics_world.h"
#include "render/frame_renderer.h"
#include "render/overlay_window.h"

#include <string>

// Everything one run of the program is made of: the overlay's frame and screen, the world,
// the klots with the mouse interaction, and the system services they use. The shell (or
// the headless driver, or a test) makes one and hands it every event.
class Scene {
public:
    explicit Scene(Platform& platform) : platform(platform), store(physics, platform) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Platform& platform;
    OverlayWindow window;
    PhysicsWorld physics;
    KlotStore store;
    FrameRenderer renderer;
    // The program runs while it is true; it is only ever cleared.
    bool running = true;
    // Where the scene is restored from and saved to, fixed at start.
    std::wstring saveFolder;
    std::wstring savePath;

    // After the shell has measured the screen and given the window its frame: builds the
    // world for the screen and its taskbar, loads the default save file or spawns a fresh
    // scene, and shows the first frame.
    void start();
    // Builds the world for the window's screen and the taskbar the platform reports.
    void createWorld();
    // One pass of the main loop: klots, drag target, world step, then the frame shown.
    void runPass(float frameTime);
    // Draws the whole frame and presents it.
    void show();
    bool onPointer(PointerEvent event, PixelPoint point);
    void quit() { running = false; }

    // Writes the scene to path, making the save folder first; false when it was not written.
    bool saveTo(const std::wstring& path);
    // The end of the shut-down: the scene as shown to the default save file.
    void saveAtExit();

private:
    void locateSaveFile();
};
