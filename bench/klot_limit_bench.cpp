// What a scene of N klots loaded from a file costs once it runs, for the reader's klot limit:
// the klots lie at random over a 1920 x 1040 screen, or all on one spot, each alone,
// overlapping as a careless or hostile file may have them, with gravity on or off. Measured
// after the first passes (applying the scene and the first pass, which builds every body,
// reported as first_frame_ms): a pass of the main loop without drawing,
// and press-to-lift, a press on a klot with the pass that follows it. Arguments: N, and the
// passes run before, 2 (just loaded) or 30 (piled up, when a pass costs the most). The limit
// is the largest N at which both stay at interactive speed, well within 100 ms.

#include "app/scene_file.h"
#include "bench/overlapping_klots.h"
#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

constexpr int32_t WIDTH = BENCH_WIDTH;
constexpr int32_t HEIGHT = BENCH_HEIGHT;
constexpr int32_t TASKBAR = BENCH_TASKBAR;

// The scene as a start applies it (moved apart where klots sit inside others), with a limit
// of its own so that any N reads, and its first passes. Arguments 2 and 3: piled on one spot
// (1) or at random (0), gravity on (1) or off (0).
void loadAndStart(benchmark::State& state, TestScene& s) {
    const int64_t count = state.range(0);
    s.freshCore(WIDTH, HEIGHT, TASKBAR);
    const SaveReadLimits limits{static_cast<size_t>(count), uint64_t{1} << 30};
    const SceneData data =
        readSaveFile(overlappingKlots(count, state.range(2) != 0, state.range(3) != 0), limits);
    const auto started = std::chrono::steady_clock::now();
    s.scene.replaceWith(data);
    s.runPasses(1);
    const std::chrono::duration<double, std::milli> firstPass =
        std::chrono::steady_clock::now() - started;
    s.runPasses(static_cast<int>(state.range(1)) - 1);
    state.counters["first_frame_ms"] = firstPass.count();
    state.counters["klots"] = static_cast<double>(s.store.klots.size());
}

void BM_PassOfOverlappingKlots(benchmark::State& state) {
    TestScene s;
    loadAndStart(state, s);
    for (auto _ : state) {
        s.runPasses(1);
    }
    s.store.clear();
}

// Each press takes the next klot in store order at its middle, and is released again
// unmeasured.
void BM_PressToLiftOfOverlappingKlots(benchmark::State& state) {
    TestScene s;
    loadAndStart(state, s);
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Klot* target = s.store.klots[next++].get();
        const PixelPoint grip{target->pos.x + GRID_X / 2, target->pos.y + GRID_Y / 2};
        s.mouseAt(PointerEvent::Move, grip.x, grip.y);
        state.ResumeTiming();
        const bool lifted = s.mouseAt(PointerEvent::LeftDown, grip.x, grip.y);
        s.runPasses(1);
        state.PauseTiming();
        if (!lifted) {
            state.SkipWithError("no klot was picked");
        }
        s.mouseAt(PointerEvent::LeftUp, grip.x, grip.y);
        s.runPasses(1);
        state.ResumeTiming();
    }
    s.store.clear();
}

// Past 7,000 klots a pass takes seconds: fewer rounds, just after the load. Piles on one
// spot up to the reader's limit of 3,000, measured after 5 s of passes (300 at 60 Hz).
void smallerScenes(benchmark::internal::Benchmark* b) {
    for (int64_t count : {2000, 3000, 5000, 7000}) {
        b->Args({count, 2, 0, 1})->Args({count, 30, 0, 1});
    }
    for (int64_t count : {1000, 3000}) {
        for (int64_t gravity : {0, 1}) {
            b->Args({count, 2, 1, gravity})->Args({count, 300, 1, gravity});
        }
    }
    b->Iterations(5)->Unit(benchmark::kMillisecond);
}
void largerScenes(benchmark::internal::Benchmark* b) {
    b->Args({10000, 2, 0, 1})->Args({20000, 2, 0, 1})->Iterations(1)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_PassOfOverlappingKlots)->Apply(smallerScenes);
BENCHMARK(BM_PassOfOverlappingKlots)->Apply(largerScenes);
BENCHMARK(BM_PressToLiftOfOverlappingKlots)->Apply(smallerScenes);
BENCHMARK(BM_PressToLiftOfOverlappingKlots)->Apply(largerScenes);

}  // namespace
