#include "tests/support/scene.h"

#include "app/scene_file.h"
#include "klots/link_walks.h"
#include "persist/save_file.h"

#include <system_error>

TestScene::TestScene(int32_t screenWidth, int32_t screenHeight, int32_t taskbar) {
    freshCore(screenWidth, screenHeight, taskbar);
}

// The old scene goes before the seam it talks to is made anew.
void TestScene::freshCore(int32_t screenWidth, int32_t screenHeight, int32_t taskbar) {
    made_.reset();
    headless = HeadlessPlatform{};
    made_.emplace(headless);
    desktop = oneMonitorDesktop(screenWidth, screenHeight, taskbar);
    seam_.takeDesktop(desktop);
}

std::vector<Klot*> TestScene::addGrid(int32_t columns, int32_t rows, int32_t x, int32_t y,
                                      uint32_t color) {
    std::vector<Klot*> grid;
    grid.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            Klot* k = store.add(Klot::create(x + c * GRID_X, y + r * GRID_Y, color));
            if (c > 0) {
                linkLeft(k, grid.back(), false);
            }
            if (r > 0) {
                linkAbove(k, grid[static_cast<size_t>((r - 1) * columns + c)]);
            }
            grid.push_back(k);
        }
    }
    return grid;
}

std::vector<Klot*> TestScene::addRow(int32_t count, int32_t x, int32_t y, uint32_t color) {
    return addGrid(count, 1, x, y, color);
}

std::vector<Klot*> TestScene::addColumn(int32_t count, int32_t x, int32_t y, uint32_t color) {
    return addGrid(1, count, x, y, color);
}

bool TestScene::linksSymmetric() const {
    for (const auto& k : store.klots) {
        if ((k->left && k->left->right != k.get()) || (k->right && k->right->left != k.get()) ||
            (k->above && k->above->below != k.get()) || (k->below && k->below->above != k.get())) {
            return false;
        }
    }
    return true;
}

void TestScene::runPasses(int passes, float seconds) {
    for (int i = 0; i < passes; ++i) {
        store.update();
        physics.updateDragTarget();
        physics.step(seconds);
    }
}

bool TestScene::mouseAt(PointerEvent event, int32_t x, int32_t y) {
    return scene.onPointer(event, PixelPoint{x, y});
}

void TestScene::randomPointerEvent(std::mt19937& rng, PixelPoint& cursor) {
    const auto below = [&rng](size_t n) { return static_cast<int32_t>(rng() % n); };
    constexpr PointerEvent EVENTS[] = {
        PointerEvent::Move,   PointerEvent::Move,      PointerEvent::Move,   PointerEvent::LeftDown,
        PointerEvent::LeftUp, PointerEvent::RightDown, PointerEvent::RightUp};
    if (below(3) == 0 && !store.klots.empty()) {
        const Klot& k = *store.klots[static_cast<size_t>(below(store.klots.size()))];
        cursor = {k.pos.x + 1 + below(13), k.pos.y + 1 + below(16)};
    } else {
        cursor = {cursor.x + below(41) - 20, cursor.y + below(41) - 20};
    }
    mouseAt(EVENTS[below(std::size(EVENTS))], cursor.x, cursor.y);
}

bool TestScene::load(const std::wstring& path) {
    std::error_code ignored;
    const std::optional<SceneData> saved = readSaveFileAt(path, ignored);
    if (saved) {
        applySceneData(*saved, store, physics, renderer);
    }
    return saved.has_value();
}

void TestScene::read(std::string_view text) {
    applySceneData(readSaveFile(text), store, physics, renderer);
}

bool TestScene::settle() {
    for (int pass = 0; pass < 3600; ++pass) {
        scene.runPass(1.0f / 60.0f);
        if (!scene.needsPass()) {
            return true;
        }
    }
    return false;
}
