#pragma once

// Small scene builders shared by the unit tests, benchmarks and fuzz targets: a fresh scene
// on the headless seam with a screen of a given size, and klot rows, columns and grids
// linked as files and spawning link them.

#include "app/scene.h"
#include "app/scene_test_seam.h"
#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "klots/palettes.h"
#include "platform/headless/headless_platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// A scene as at the start of a process, on a screen of the given size with its own frame
// buffer and a taskbar of the given height along the bottom edge (none for 0). The world is
// built; the store is empty. Fixtures inherit it, so that the tests name its parts directly.
class TestScene {
public:
    explicit TestScene(int32_t screenWidth = 1920, int32_t screenHeight = 1080,
                       int32_t taskbar = 0);
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    // As if made anew: the seam and the whole scene. The names of the parts stay valid.
    void freshCore(int32_t screenWidth = 1920, int32_t screenHeight = 1080, int32_t taskbar = 0);

    HeadlessPlatform headless;

private:
    // Made anew in place by freshCore, so that the names below stay valid.
    std::optional<Scene> made_;
    Scene::TestSeam seam_{made_.emplace(headless)};

public:
    Scene& scene = *made_;
    // The screen the scene was made for, to start it on.
    Desktop desktop;
    FrameTiles& frame = seam_.frame();
    // The first tile: the whole frame of one monitor.
    OverlayWindow& overlay() { return frame.tiles.front(); }
    const OverlayWindow& overlay() const { return frame.tiles.front(); }
    PhysicsWorld& physics = seam_.physics();
    KlotStore& store = seam_.store();
    MouseInteraction& interaction = seam_.interaction();
    FrameRenderer& renderer = seam_.renderer();

    // The scene's own steps that no shell calls alone.
    void show() { seam_.show(); }
    std::wstring& savePath() { return seam_.savePath(); }
    std::wstring& saveFolder() { return seam_.saveFolder(); }

    // Adds klots to the store and links them; positions follow the grid from (x, y).
    std::vector<Klot*> addRow(int32_t count, int32_t x, int32_t y, uint32_t color = BASIC_RED);
    std::vector<Klot*> addColumn(int32_t count, int32_t x, int32_t y, uint32_t color = BASIC_RED);
    // Row-major: klot (column c, row r) at index r * columns + c.
    std::vector<Klot*> addGrid(int32_t columns, int32_t rows, int32_t x, int32_t y,
                               uint32_t color = BASIC_RED);

    // The save file at path put into the store; false when it cannot be opened.
    bool load(const std::wstring& path);
    // The save file's text put into the store.
    void read(std::string_view text);

    // Links symmetric: what must hold between operations.
    bool linksSymmetric() const;

    // The main loop's pass without drawing: klots, drag target, then a world step of `seconds`.
    void runPasses(int passes, float seconds = 1.0f / 60.0f);
    // The scene's own passes of 1/60 s until it needs none; false if that takes over a minute.
    bool settle();
    // One pointer event as the hook hands it to the core, at (x, y).
    bool mouseAt(PointerEvent event, int32_t x, int32_t y);
    // A storm's next pointer event, most often a move: on a random klot one time in three,
    // else a small step from cursor, which it updates.
    void randomPointerEvent(std::mt19937& rng, PixelPoint& cursor);
};
