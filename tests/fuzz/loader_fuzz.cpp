// Feeds arbitrary bytes to the save-file reader and checks what must hold after any file:
// the invariants of every scene (tests/support/invariants.h) once read and again once every
// klot has its body, every walk ends, and the scene can be drawn; a text that is not
// recognised gives nothing; and what the writer makes of the scene reads back whole as the
// same scene.

#include "app/scene_file.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "persist/save_file.h"
#include "render/klot_renderer.h"
#include "tests/support/invariants.h"
#include "tests/support/scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The split tests walk the part below a row once per row klot; a few starts are enough.
constexpr size_t SPLIT_TEST_STARTS = 32;

// Bodies for every klot of a file that piles thousands on one spot take Box2D seconds and
// gigabytes for their contacts, which would only time the fuzzing out; the reading, the
// walks and the round trip are checked at every size up to the klot limit.
constexpr size_t MOST_KLOTS_WITH_BODIES = 1'000;

// The product's own: the klot limit and the size cap are where a file is most likely to go
// wrong, so the run's max_len reaches past both (run_loader_fuzz.sh).
const SaveReadLimits LIMITS{};

// libFuzzer calls in without a context: the one scene lives as long as the process.
TestScene* fuzzScene = nullptr;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken after load: %s\n", what);
    std::abort();
}

void checkInvariants(const TestScene& t) {
    const std::string faults = invariantFaults(t.store, t.interaction, t.physics);
    if (!faults.empty()) {
        broken(faults.c_str());
    }
}

void checkWalks(TestScene& t) {
    KlotStore& store = t.store;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        Klot* k = store.klots[i].get();
        layoutDraw(k, k->pos.x, k->pos.y);
        setDragState(k, DragState::Normal);
        if (i < SPLIT_TEST_STARTS) {
            canDetachBelow(k);
            canDetachAbove(k);
        }
        (void)depthKey(*k, t.overlay(), store.klots.size());
    }
    if (store.klots.size() > MOST_KLOTS_WITH_BODIES) {
        t.show();
        return;
    }
    store.update();
    for (const auto& k : store.klots) {
        if (!k->hasBody()) {
            broken("a klot without a body after the update");
        }
    }
    checkInvariants(t);
    t.show();
}

void checkNothingFromNoScene(const SceneData& scene) {
    if (!scene.recognised && (scene.gravity || scene.debugDraw || !scene.klots.empty())) {
        broken("a text that is no scene gave something");
    }
}

// Read, apply, write, read again: the same switches and klots, read whole.
void checkRoundTrip(const SceneData& first, const TestScene& t) {
    const SceneData again =
        readSaveFile(formatSaveFile(sceneDataOf(t.store, t.physics, t.renderer)), LIMITS);
    if (!again.recognised || !again.complete) {
        broken("the writer's text did not read back whole");
    }
    if (again.gravity != first.gravity.value_or(false) ||
        again.debugDraw != first.debugDraw.value_or(false) || again.klots != first.klots) {
        broken("the writer's text read back as another scene");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzScene = new TestScene(96, 64);
    // Nothing here may reach the user's data folder.
    fuzzScene->headless.knownFolder.reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TestScene& t = *fuzzScene;
    t.store.clear();
    // Switches a text does not name stay off, so that the round trip knows them.
    t.physics.setGravity(0.0f);
    t.renderer.setDebugOverlay(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SceneData scene = readSaveFile(text, LIMITS);
    checkNothingFromNoScene(scene);
    applySceneData(scene, t.store, t.physics, t.renderer);
    checkRoundTrip(scene, t);
    checkInvariants(t);
    checkWalks(t);
    t.store.clear();
    return 0;
}
