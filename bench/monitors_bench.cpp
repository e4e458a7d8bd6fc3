// A whole frame of the first-start scene over one, two and three monitors side by side of
// 1920 x 1080 and of 3840 x 2160, in a row or each half a screen lower than the one left of
// it, with the bytes of the frame and depth buffers it is drawn into: what a screen change or
// a return from standing aside costs on such a desk.

#include "klots/spawning.h"
#include "tests/support/scene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WholeFrameOverMonitors(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    const auto height = static_cast<int32_t>(state.range(1));
    const bool staggered = state.range(2) != 0;
    const int32_t width = height * 16 / 9;
    TestScene parts;
    parts.freshCore(width, height, 40);
    parts.scene.changeDesktop(monitorsInARow(count, width, height, 40, staggered ? height / 2 : 0));
    spawn(parts.store);
    parts.show();
    parts.settle();
    for (auto _ : state) {
        parts.show();
        benchmark::DoNotOptimize(parts.overlay().frame.bits);
        benchmark::ClobberMemory();
    }
    double bytes = 0.0;
    for (const OverlayWindow& tile : parts.frame.tiles) {
        bytes += static_cast<double>(tile.frame.stride) * tile.frame.height +
                 static_cast<double>(tile.depth.size() * sizeof(uint32_t));
    }
    state.counters["buffer_MB"] = bytes / 1.0e6;
}
BENCHMARK(BM_WholeFrameOverMonitors)
    ->ArgsProduct({{1, 2, 3}, {1080, 2160}, {0}})
    ->ArgsProduct({{2, 3}, {1080, 2160}, {1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
