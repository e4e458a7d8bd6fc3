// Feeds arbitrary bytes to the save-file reader and checks what must hold after any file:
// links symmetric and inside the store, every walk ends, bodies can be built and the scene
// drawn; a text that is not recognised gives nothing; and what the writer makes of the
// scene reads back whole as the same scene.

#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "render/klot_renderer.h"
#include "tests/support/scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// The split tests walk the part below a row once per row klot; a few starts are enough.
constexpr size_t SPLIT_TEST_STARTS = 32;

const SaveReadLimits LIMITS{4096, 1 << 20};

// libFuzzer calls in without a context: the one scene lives as long as the process.
TestScene* fuzzScene = nullptr;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken after load: %s\n", what);
    std::abort();
}

void checkLinks(const KlotStore& store) {
    std::unordered_set<const Klot*> inStore;
    for (const auto& k : store.klots) {
        inStore.insert(k.get());
    }
    for (const auto& owned : store.klots) {
        const Klot* k = owned.get();
        const Klot* sides[] = {k->left, k->right, k->above, k->below};
        for (const Klot* n : sides) {
            if (n != nullptr && inStore.count(n) == 0) {
                broken("a link leads outside the store");
            }
            if (n == k) {
                broken("a klot is its own neighbour");
            }
        }
        if ((k->left && k->left->right != k) || (k->right && k->right->left != k) ||
            (k->above && k->above->below != k) || (k->below && k->below->above != k)) {
            broken("a one-sided link");
        }
    }
}

void checkWalks(TestScene& t) {
    KlotStore& store = t.store;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        Klot* k = store.klots[i].get();
        k->layoutDraw(k->pos.x, k->pos.y);
        k->setDragState(DragState::Normal);
        if (i < SPLIT_TEST_STARTS) {
            k->canDetachBelow();
            k->canDetachAbove();
        }
        (void)depthKey(*k, t.overlay, store.klots.size());
    }
    store.update();
    for (const auto& k : store.klots) {
        if (!k->hasBody()) {
            broken("a klot without a body after the update");
        }
    }
    t.scene.show();
}

void checkNothingFromNoScene(const SceneData& scene) {
    if (!scene.recognised && (scene.gravity || scene.debugDraw || !scene.klots.empty())) {
        broken("a text that is no scene gave something");
    }
}

// Read, apply, write, read again: the same switches and klots, read whole.
void checkRoundTrip(const SceneData& first, const TestScene& t) {
    const SceneData again = readSaveFile(formatSaveFile(t.store, t.physics), LIMITS);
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
    t.physics.setDebugDraw(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SceneData scene = readSaveFile(text, LIMITS);
    checkNothingFromNoScene(scene);
    applySceneData(scene, t.store, t.physics);
    checkRoundTrip(scene, t);
    checkLinks(t.store);
    checkWalks(t);
    t.store.clear();
    return 0;
}
