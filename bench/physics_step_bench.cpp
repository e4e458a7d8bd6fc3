// The world step of one pass while the first-start scene falls: 261 klots spawned on
// 1920 x 1080 with a 40-pixel taskbar, gravity on, stepped at 1/30 s (the slowest passes, the
// most simulated time per step) for the two seconds in which most of them land.

#include "klots/klot_store.h"
#include "klots/spawning.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int PASSES = 60;
constexpr float PASS_TIME = 1.0f / 30.0f;

void BM_FirstStartFallStep(benchmark::State& state) {
    TestScene s;
    using Clock = std::chrono::steady_clock;
    Clock::duration stepping{};
    for (auto _ : state) {
        state.PauseTiming();
        s.freshCore(1920, 1080, 40);
        spawn(s.store);
        s.store.update();
        s.physics.setGravity(GRAVITY_ON);
        state.ResumeTiming();
        for (int pass = 0; pass < PASSES; ++pass) {
            const auto t0 = Clock::now();
            s.physics.step(PASS_TIME);
            stepping += Clock::now() - t0;
            // Not timed: the store's own work of the pass, which the step does not need.
            s.store.update();
        }
    }
    const double passes = static_cast<double>(state.iterations()) * PASSES;
    state.counters["step_us"] =
        std::chrono::duration<double, std::micro>(stepping).count() / passes;
}
BENCHMARK(BM_FirstStartFallStep)->Unit(benchmark::kMillisecond);

}  // namespace
