#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

namespace {

// The dragged row lies far from every other klot, so each move runs the whole snap search
// and finds nothing: the most a move costs while no preview is shown.
constexpr PixelPoint ROW_AT{1700, 900};

void dragRowAcross(benchmark::State& state) {
    addRow(4, ROW_AT.x, ROW_AT.y);
    store.update();
    physics.stepBy(1.0f / 60.0f);
    store.update();
    const PixelPoint grip{ROW_AT.x + 20, ROW_AT.y + 8};
    mouseAt(MouseMessage::Move, grip.x, grip.y);
    if (mouseAt(MouseMessage::LeftDown, grip.x, grip.y) != HookAnswer::Swallow) {
        state.SkipWithError("the row was not picked");
        return;
    }
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 16;
        benchmark::DoNotOptimize(mouseAt(MouseMessage::Move, grip.x + step, grip.y + step));
    }
    if (store.mode != Drag) {
        state.SkipWithError("the drag ended");
    }
    state.counters["klots"] = static_cast<double>(store.klots.size());
    mouseAt(MouseMessage::LeftUp, grip.x, grip.y);
    store.clear();
}

// The first-start scene: 261 klots in 100 rows.
void BM_DragMoveFirstStartScene(benchmark::State& state) {
    freshCore(1920, 1080, 40);
    store.spawn();
    dragRowAcross(state);
}
BENCHMARK(BM_DragMoveFirstStartScene);

// Spawned scenes added until there are 10,000 klots or more.
void BM_DragMoveTenThousandKlots(benchmark::State& state) {
    freshCore(1920, 1080, 40);
    while (store.klots.size() < 10000) {
        store.spawn();
    }
    dragRowAcross(state);
}
BENCHMARK(BM_DragMoveTenThousandKlots);

}  // namespace
