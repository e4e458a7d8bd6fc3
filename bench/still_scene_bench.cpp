// One pass of the main loop while a row of four travels over a still scene of 100, 1,000 and
// 3,000 klots (gravity off, single klots on a grid above the row, as bench/measure_x11.py's
// scenes lie): what a pass costs the program should follow what moves, not the scene.

#include "klots/mouse_interaction.h"
#include "physics/physics_world.h"
#include "tests/support/scene.h"

#include <box2d/b2_body.h>

#include <benchmark/benchmark.h>

namespace {

constexpr int32_t SLOT_X = 18;
constexpr int32_t SLOT_Y = 28;
constexpr int32_t SLOTS_PER_ROW = 104;
// The row goes this many pixels to the right and back, two a pass, so that it never counts
// as still.
constexpr int32_t TRAVEL = 64;
constexpr PixelPoint ROW_AT{1500, 950};

// The still scene of `count` klots in all, at rest, with the row's first klot last.
Klot& stillSceneWithRow(TestScene& s, int64_t count) {
    s.freshCore(1920, 1080, 40);
    for (int32_t i = 0; i + 4 < count; ++i) {
        s.addRow(1, 30 + (i % SLOTS_PER_ROW) * SLOT_X, 40 + (i / SLOTS_PER_ROW) * SLOT_Y);
    }
    Klot& row = *s.addRow(4, ROW_AT.x, ROW_AT.y).front();
    s.show();
    s.settle();
    return row;
}

void report(benchmark::State& state, TestScene& s) {
    state.counters["klots"] = static_cast<double>(s.store.klots.size());
    state.counters["contacts"] = static_cast<double>(s.physics.world->GetContactCount());
    s.store.clear();
}

void BM_RowPassOverStillScene(benchmark::State& state) {
    TestScene s;
    const Klot& row = stillSceneWithRow(s, state.range(0));
    const b2Vec2 start = row.body->GetPosition();
    int32_t pass = 0;
    for (auto _ : state) {
        const int32_t phase = (2 * pass++) % (2 * TRAVEL);
        const int32_t offset = phase < TRAVEL ? phase : 2 * TRAVEL - phase;
        row.body->SetTransform(start + b2Vec2(static_cast<float>(offset) * METRES_PER_PIXEL, 0.0f),
                               0.0f);
        row.body->SetAwake(true);
        s.scene.wake();
        s.scene.runPass(1.0f / 60.0f);
    }
    report(state, s);
}
BENCHMARK(BM_RowPassOverStillScene)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// The row held by the pointer and not moved: the passes go on while the world rests.
void BM_HeldRowPassOverStillScene(benchmark::State& state) {
    TestScene s;
    stillSceneWithRow(s, state.range(0));
    const PixelPoint grip{ROW_AT.x + 20, ROW_AT.y + 8};
    s.mouseAt(PointerEvent::Move, grip.x, grip.y);
    if (!s.mouseAt(PointerEvent::LeftDown, grip.x, grip.y)) {
        state.SkipWithError("the row was not picked");
        return;
    }
    // Long enough for the world to fall asleep under the held row.
    for (int i = 0; i < 300; ++i) {
        s.scene.runPass(1.0f / 60.0f);
    }
    for (auto _ : state) {
        s.scene.runPass(1.0f / 60.0f);
    }
    if (!s.physics.isResting()) {
        state.SkipWithError("the world did not rest");
    }
    s.mouseAt(PointerEvent::LeftUp, grip.x, grip.y);
    report(state, s);
}
BENCHMARK(BM_HeldRowPassOverStillScene)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
