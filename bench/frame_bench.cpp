// One whole frame of the first-start scene at 1920 x 1080 (clear, every klot drawn, depth
// buffer zeroed by the present) against its floor: clearing the frame and the depth buffer
// alone, two memsets of 1920 x 1080 x 4 bytes. The goal is a frame within 1.5 times the
// floor; BM_FrameOverFloor times both alternately in one loop and reports the ratio.

#include "klots/klot_store.h"
#include "render/overlay_window.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int32_t WIDTH = 1920;
constexpr int32_t HEIGHT = 1080;

// The scene a first start shows: spawned, bodies built, a few passes without gravity.
SceneParts& firstStartScene() {
    static SceneParts* parts = [] {
        auto* s = new SceneParts;
        s->freshCore(WIDTH, HEIGHT, 40);
        s->store.spawn();
        s->runPasses(5);
        s->store.update();
        return s;
    }();
    return *parts;
}

void frame(SceneParts& s) {
    s.scene.show();
    benchmark::DoNotOptimize(s.overlay.frame.bits);
    benchmark::DoNotOptimize(s.overlay.depth.data());
    benchmark::ClobberMemory();
}

void floorClear(SceneParts& s) {
    const size_t bytes = static_cast<size_t>(WIDTH) * HEIGHT * 4u;
    std::memset(s.overlay.frame.bits, 0, bytes);
    std::memset(s.overlay.depth.data(), 0, bytes);
    benchmark::DoNotOptimize(s.overlay.frame.bits);
    benchmark::DoNotOptimize(s.overlay.depth.data());
    benchmark::ClobberMemory();
}

void BM_Frame(benchmark::State& state) {
    SceneParts& s = firstStartScene();
    for (auto _ : state) {
        frame(s);
    }
    state.counters["klots"] = static_cast<double>(s.store.klots.size());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_ClearFloor(benchmark::State& state) {
    SceneParts& s = firstStartScene();
    for (auto _ : state) {
        floorClear(s);
    }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMicrosecond);

// Both measured in the same loop, so that both see the same machine state.
void BM_FrameOverFloor(benchmark::State& state) {
    SceneParts& s = firstStartScene();
    using Clock = std::chrono::steady_clock;
    Clock::duration frameTotal{};
    Clock::duration floorTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floorClear(s);
        const auto t1 = Clock::now();
        frame(s);
        const auto t2 = Clock::now();
        floorTotal += t1 - t0;
        frameTotal += t2 - t1;
    }
    const auto n = static_cast<double>(state.iterations());
    const double floorUs = std::chrono::duration<double, std::micro>(floorTotal).count() / n;
    const double frameUs = std::chrono::duration<double, std::micro>(frameTotal).count() / n;
    state.counters["floor_us"] = floorUs;
    state.counters["frame_us"] = frameUs;
    state.counters["ratio"] = frameUs / floorUs;
}
BENCHMARK(BM_FrameOverFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
