// One whole frame of the first-start scene at 1920 x 1080 (clear, every klot drawn, depth
// buffer zeroed by the present) against its floor: clearing the frame and the depth buffer
// alone, two memsets of 1920 x 1080 x 4 bytes. The goal is a frame within 1.5 times the
// floor; BM_FrameOverFloor times both alternately in one loop and reports the ratio.

#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int32_t WIDTH = 1920;
constexpr int32_t HEIGHT = 1080;

// The scene a first start shows: spawned, bodies built, a few passes without gravity.
void firstStartScene() {
    static bool ready = false;
    if (ready) {
        return;
    }
    ready = true;
    freshCore(WIDTH, HEIGHT, 40);
    store.spawn();
    runPasses(5);
    store.update();
}

void frame() {
    overlay.render();
    overlay.present();
    benchmark::DoNotOptimize(overlay.frame.bits);
    benchmark::DoNotOptimize(overlay.depth.data());
    benchmark::ClobberMemory();
}

void floorClear() {
    const size_t bytes = static_cast<size_t>(WIDTH) * HEIGHT * 4u;
    std::memset(overlay.frame.bits, 0, bytes);
    std::memset(overlay.depth.data(), 0, bytes);
    benchmark::DoNotOptimize(overlay.frame.bits);
    benchmark::DoNotOptimize(overlay.depth.data());
    benchmark::ClobberMemory();
}

void BM_Frame(benchmark::State& state) {
    firstStartScene();
    for (auto _ : state) {
        frame();
    }
    state.counters["klots"] = static_cast<double>(store.klots.size());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

void BM_ClearFloor(benchmark::State& state) {
    firstStartScene();
    for (auto _ : state) {
        floorClear();
    }
}
BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMicrosecond);

// Both measured in the same loop, so that both see the same machine state.
void BM_FrameOverFloor(benchmark::State& state) {
    firstStartScene();
    using Clock = std::chrono::steady_clock;
    Clock::duration frameTotal{};
    Clock::duration floorTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floorClear();
        const auto t1 = Clock::now();
        frame();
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
