#include "klots/klot_store.h"
#include "klots/mouse_interaction.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

namespace {

// The dragged row lies far from every other klot, so each move runs the whole snap search
// and finds nothing: the most a move costs while no preview is shown.
constexpr PixelPoint ROW_AT{1700, 900};

void dragRowAcross(benchmark::State& state, TestScene& s) {
    s.addRow(4, ROW_AT.x, ROW_AT.y);
    s.store.update();
    s.physics.step(1.0f / 60.0f);
    s.store.update();
    const PixelPoint grip{ROW_AT.x + 20, ROW_AT.y + 8};
    s.mouseAt(PointerEvent::Move, grip.x, grip.y);
    if (!s.mouseAt(PointerEvent::LeftDown, grip.x, grip.y)) {
        state.SkipWithError("the row was not picked");
        return;
    }
    int32_t step = 0;
    for (auto _ : state) {
        step = (step + 1) % 16;
        benchmark::DoNotOptimize(s.mouseAt(PointerEvent::Move, grip.x + step, grip.y + step));
    }
    if (s.interaction.mode() != InteractionMode::Drag) {
        state.SkipWithError("the drag ended");
    }
    state.counters["klots"] = static_cast<double>(s.store.klots.size());
    s.mouseAt(PointerEvent::LeftUp, grip.x, grip.y);
    s.store.clear();
}

// The first-start scene: 261 klots in 100 rows.
void BM_DragMoveFirstStartScene(benchmark::State& state) {
    TestScene s;
    s.freshCore(1920, 1080, 40);
    spawn(s.store);
    dragRowAcross(state, s);
}
BENCHMARK(BM_DragMoveFirstStartScene);

// Spawned scenes added until there are 10,000 klots or more.
void BM_DragMoveTenThousandKlots(benchmark::State& state) {
    TestScene s;
    s.freshCore(1920, 1080, 40);
    while (s.store.klots.size() < 10000) {
        spawn(s.store);
    }
    dragRowAcross(state, s);
}
BENCHMARK(BM_DragMoveTenThousandKlots);

}  // namespace
