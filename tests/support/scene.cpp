#include "tests/support/scene.h"

#include "app/overlay_window.h"
#include "klots/classic_random.h"
#include "physics/physics_world.h"
#include "platform/headless/headless_platform.h"

void freshCore(int32_t screenWidth, int32_t screenHeight, int32_t taskbar) {
    store.clear();
    headless.reset();
    if (taskbar > 0) {
        headless.taskbar = ScreenRect{0, screenHeight - taskbar, screenWidth, screenHeight};
    }
    overlay.reset();
    overlay.measureScreen(screenWidth, screenHeight);
    overlay.allocateFrame();
    physics = PhysicsWorld{};
    physics.create();
    resetRandom();
}

std::vector<Klot*> addGrid(int32_t columns, int32_t rows, int32_t x, int32_t y, uint32_t color) {
    std::vector<Klot*> grid;
    grid.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            Klot* k = store.add(Klot::create(x + c * GRID_X, y + r * GRID_Y, color));
            if (c > 0) {
                k->linkLeft(grid.back(), false);
            }
            if (r > 0) {
                k->linkAbove(grid[static_cast<size_t>((r - 1) * columns + c)]);
            }
            grid.push_back(k);
        }
    }
    return grid;
}

std::vector<Klot*> addRow(int32_t count, int32_t x, int32_t y, uint32_t color) {
    return addGrid(count, 1, x, y, color);
}

std::vector<Klot*> addColumn(int32_t count, int32_t x, int32_t y, uint32_t color) {
    return addGrid(1, count, x, y, color);
}

bool linksSymmetric() {
    for (const auto& k : store.klots) {
        if ((k->left && k->left->right != k.get()) || (k->right && k->right->left != k.get()) ||
            (k->above && k->above->below != k.get()) || (k->below && k->below->above != k.get())) {
            return false;
        }
    }
    return true;
}

bool allMarksZero() {
    for (const auto& k : store.klots) {
        if (k->mark != 0) {
            return false;
        }
    }
    return true;
}

void runPasses(int passes) {
    for (int i = 0; i < passes; ++i) {
        store.update();
        physics.updateDragTarget();
        physics.stepBy(1.0f / 60.0f);
    }
}

HookAnswer mouseAt(MouseMessage message, int32_t x, int32_t y) {
    return handleMouseEvent(static_cast<uint32_t>(message), PixelPoint{x, y});
}
