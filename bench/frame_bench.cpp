// The passes of the main loop on the first-start scene at 1920 x 1080, against the whole
// frame the program drew on every pass before it kept track of what changed: a pass where
// nothing moved (goal: at least 1000 times cheaper than a whole frame) and a pass where one
// row of four klots moves (goal: at most 2 % of a whole frame). BM_PassesAgainstWholeFrame
// times all three alternately in one loop and reports the ratios.

#include "bench/row_nudge.h"
#include "klots/spawning.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int32_t WIDTH = 1920;
constexpr int32_t HEIGHT = 1080;
constexpr float PASS_TIME = 1.0f / 60.0f;

// The scene a first start shows once it has come to rest, with a row of four apart from the
// others to move.
struct FirstStart {
    TestScene parts;
    Klot* row = nullptr;

    FirstStart() {
        parts.freshCore(WIDTH, HEIGHT, 40);
        spawn(parts.store);
        row = parts.addRow(4, 1500, 500).front();
        parts.show();
        parts.settle();
    }

    void wholeFrame() {
        parts.show();
        benchmark::DoNotOptimize(parts.overlay().frame.bits);
        benchmark::ClobberMemory();
    }

    void stillPass() { parts.scene.runPass(PASS_TIME); }

    void rowPass() { nudgeRowAndPass(parts, *row, shift); }

    float shift = 1.0f;
};

FirstStart& firstStart() {
    static FirstStart* scene = new FirstStart;
    return *scene;
}

void BM_WholeFrame(benchmark::State& state) {
    FirstStart& s = firstStart();
    for (auto _ : state) {
        s.wholeFrame();
    }
    state.counters["klots"] = static_cast<double>(s.parts.store.klots.size());
}
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMicrosecond);

void BM_PassNothingMoved(benchmark::State& state) {
    FirstStart& s = firstStart();
    const int presented = s.parts.headless.framesPresented;
    for (auto _ : state) {
        s.stillPass();
    }
    if (s.parts.headless.framesPresented != presented) {
        state.SkipWithError("a still pass presented a frame");
    }
}
BENCHMARK(BM_PassNothingMoved)->Unit(benchmark::kNanosecond);

void BM_PassOneRowMoves(benchmark::State& state) {
    FirstStart& s = firstStart();
    for (auto _ : state) {
        s.rowPass();
    }
}
BENCHMARK(BM_PassOneRowMoves)->Unit(benchmark::kMicrosecond);

// All three in the same loop, so that all see the same machine state; the row comes to rest
// again, untimed, before each still pass.
void BM_PassesAgainstWholeFrame(benchmark::State& state) {
    FirstStart& s = firstStart();
    using Clock = std::chrono::steady_clock;
    Clock::duration whole{};
    Clock::duration row{};
    Clock::duration still{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        s.wholeFrame();
        const auto t1 = Clock::now();
        s.rowPass();
        s.rowPass();
        const auto t2 = Clock::now();
        state.PauseTiming();
        s.parts.settle();
        state.ResumeTiming();
        const auto t3 = Clock::now();
        s.stillPass();
        const auto t4 = Clock::now();
        whole += t1 - t0;
        row += t2 - t1;
        still += t4 - t3;
    }
    const auto n = static_cast<double>(state.iterations());
    const auto us = [n](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / n;
    };
    state.counters["whole_us"] = us(whole);
    state.counters["row_us"] = us(row) / 2.0;
    state.counters["still_us"] = us(still);
    state.counters["whole_over_still"] = us(whole) / us(still);
    state.counters["row_percent_of_whole"] = 100.0 * us(row) / 2.0 / us(whole);
}
BENCHMARK(BM_PassesAgainstWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
