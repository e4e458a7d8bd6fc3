#include "app/main_loop.h"

#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "persist/save_location.h"
#include "physics/physics_world.h"

bool running = true;
float frameTime = 0.0f;

namespace {
constexpr uint32_t KEY_DOWN_MESSAGE = 0x0100;
constexpr uint32_t ESCAPE_KEY = 27;
}  // namespace

void startScene() {
    physics.create();
    if (!store.load(defaultSavePath())) {
        store.spawn();
    }
    overlay.render();
    overlay.present();
}

void runPass() {
    store.update();
    physics.updateDragTarget();
    physics.step();
    overlay.render();
    overlay.present();
}

void saveSceneAtExit() {
    store.save(defaultSavePath());
}

bool isQuitKeyDown(uint32_t message, uint32_t virtualKey) {
    return message == KEY_DOWN_MESSAGE && virtualKey == ESCAPE_KEY;
}
