#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

namespace {

// The per-frame work of the store once the scene's bodies are built: syncing every klot.
void measureUpdate(benchmark::State& state, TestScene& s) {
    s.runPasses(10);
    for (auto _ : state) {
        s.store.update();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.store.klots.size()));
    s.store.clear();
}

// The first-start scene: 261 klots in 100 rows.
void BM_UpdateFirstStartScene(benchmark::State& state) {
    TestScene s;
    s.freshCore(1920, 1080, 40);
    spawn(s.store);
    measureUpdate(state, s);
}
BENCHMARK(BM_UpdateFirstStartScene);

// 10,000 klots in 2,500 rows of four.
void BM_UpdateTenThousandKlots(benchmark::State& state) {
    TestScene s;
    s.freshCore(1920, 1080, 40);
    for (int row = 0; row < 2500; ++row) {
        s.addRow(4, 20 + (row % 30) * 62, 20 + (row / 30) * 12);
    }
    measureUpdate(state, s);
}
BENCHMARK(BM_UpdateTenThousandKlots);

// Building one body for an assembly of 10,000 klots (a 100 x 100 grid), and releasing it.
void BM_BuildTenThousandKlotBody(benchmark::State& state) {
    TestScene s;
    s.freshCore(1920, 1080, 40);
    std::vector<Klot*> grid = s.addGrid(100, 100, 100, 100);
    for (auto _ : state) {
        s.store.update();
        state.PauseTiming();
        // A step flushes Box2D's list of moved proxies, as every frame of the program does
        // before a body can be released.
        s.physics.step(0.0f);
        BodySet bodies;
        releaseBodies(grid.front(), bodies);
        bodies.destroyAll(s.physics);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(grid.size()));
    s.store.clear();
}
BENCHMARK(BM_BuildTenThousandKlotBody)->Unit(benchmark::kMillisecond);

}  // namespace
