#pragma once

// Small scene builders shared by the unit tests, benchmarks and fuzz targets: a fresh core
// on a screen of a given size, and klot rows, columns and grids linked as files and
// spawning link them.

#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"

#include <cstdint>
#include <vector>

// Resets the seam, the overlay (with its own frame buffer), the store, the world and the
// random generator, as at the start of a process.
void freshCore(int32_t screenWidth = 1920, int32_t screenHeight = 1080, int32_t taskbar = 0);

// Adds klots to the store and links them; positions follow the grid from (x, y).
std::vector<Klot*> addRow(int32_t count, int32_t x, int32_t y, uint32_t color = 1779908);
std::vector<Klot*> addColumn(int32_t count, int32_t x, int32_t y, uint32_t color = 1779908);
// Row-major: klot (column c, row r) at index r * columns + c.
std::vector<Klot*> addGrid(int32_t columns, int32_t rows, int32_t x, int32_t y,
                           uint32_t color = 1779908);

// Links symmetric and every mark 0: what must hold between operations.
bool linksSymmetric();
bool allMarksZero();

// The main loop's pass without drawing: klots, drag target, then a 1/60 s world step.
void runPasses(int passes);
// One mouse event as the hook hands it to the core, with the cursor at (x, y).
HookAnswer mouseAt(MouseMessage message, int32_t x, int32_t y);
