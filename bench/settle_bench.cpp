// How long dense scenes take to come to rest with gravity on: 3,000 klots piled on one spot
// (as tests/e2e/harness.py's dense "piled" file) and strewn at random over the screen. Passes
// of 1/60 s as the main loop runs them, until the world rests; reported as simulated seconds
// (rest_s), the awake bodies left after 5 s and 10 s, and the wall time a pass took.

#include "app/scene_file.h"
#include "bench/overlapping_klots.h"
#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>

#include <chrono>
#include <string>

namespace {

constexpr int COUNT = 3000;
constexpr int PASSES_PER_SECOND = 60;
constexpr int LONGEST_PASSES = 90 * PASSES_PER_SECOND;

int awakeBodies(const PhysicsWorld& physics) {
    int awake = 0;
    for (const b2Body* b = physics.world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        awake += b->IsAwake() ? 1 : 0;
    }
    return awake;
}

// Argument: piled (1) or strewn (0).
void BM_DenseSceneComesToRest(benchmark::State& state) {
    for (auto _ : state) {
        TestScene s;
        s.freshCore(BENCH_WIDTH, BENCH_HEIGHT, BENCH_TASKBAR);
        s.scene.replaceWith(readSaveFile(overlappingKlots(COUNT, state.range(0) != 0, true)));
        int passes = 0;
        int awakeAt5 = 0;
        int awakeAt10 = 0;
        const auto started = std::chrono::steady_clock::now();
        for (; passes < LONGEST_PASSES && s.scene.needsPass(); ++passes) {
            s.scene.runPass(1.0f / PASSES_PER_SECOND);
            if (passes == 5 * PASSES_PER_SECOND) {
                awakeAt5 = awakeBodies(s.physics);
            }
            if (passes == 10 * PASSES_PER_SECOND) {
                awakeAt10 = awakeBodies(s.physics);
            }
        }
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - started;
        state.counters["rest_s"] = static_cast<double>(passes) / PASSES_PER_SECOND;
        state.counters["awake_at_5s"] = awakeAt5;
        state.counters["awake_at_10s"] = awakeAt10;
        state.counters["pass_ms"] = passes > 0 ? took.count() / passes : 0.0;
        s.store.clear();
    }
}

BENCHMARK(BM_DenseSceneComesToRest)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
