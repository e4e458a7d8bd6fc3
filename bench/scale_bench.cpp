// The same monitor, 3840 x 2160 device pixels, at 100 % and at 200 %, with the first-start
// scene of a 1920 x 1080 screen on it: a whole frame and a pass where one row of four moves,
// each with its present (at 200 % the tile is drawn at 1920 x 1080 and every changed pixel
// copied to the four device pixels that show it).

#include "bench/row_nudge.h"
#include "klots/spawning.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t DEVICE_WIDTH = 3840;
constexpr int32_t DEVICE_HEIGHT = 2160;

struct OnTheMonitor {
    TestScene parts;
    Klot* row = nullptr;
    float shift = 1.0f;

    explicit OnTheMonitor(int32_t percent) {
        parts.freshCore(1920, 1080, 40);
        spawn(parts.store);
        row = parts.addRow(4, 1500, 500).front();
        parts.show();
        parts.settle();
        const DeviceScale scale{percent};
        const ScreenRect logical = scale.logicalOf(ScreenRect{0, 0, DEVICE_WIDTH, DEVICE_HEIGHT});
        const int32_t taskbar = scale.logicalOf(DEVICE_HEIGHT - 80);
        parts.scene.changeDesktop(
            {{Monitor{logical, {0, 0, logical.right, taskbar}, true, scale}}});
        parts.settle();
    }

    void wholeFrame() { parts.show(); }

    void rowPass() { nudgeRowAndPass(parts, *row, shift); }
};

OnTheMonitor& at(int64_t percent) {
    static OnTheMonitor* unscaled = new OnTheMonitor(100);
    static OnTheMonitor* doubled = new OnTheMonitor(200);
    return percent == 100 ? *unscaled : *doubled;
}

void BM_WholeFrameAtScale(benchmark::State& state) {
    OnTheMonitor& s = at(state.range(0));
    for (auto _ : state) {
        s.wholeFrame();
        benchmark::ClobberMemory();
    }
    state.counters["klots"] = static_cast<double>(s.parts.store.klots.size());
}
BENCHMARK(BM_WholeFrameAtScale)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_RowPassAtScale(benchmark::State& state) {
    OnTheMonitor& s = at(state.range(0));
    for (auto _ : state) {
        s.rowPass();
    }
}
BENCHMARK(BM_RowPassAtScale)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
