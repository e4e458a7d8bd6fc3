// Feeds arbitrary bytes to the save-file reader and checks what must hold after any file:
// links symmetric and inside the store, every walk ends with the marks back at 0, bodies
// can be built and the scene drawn.

#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "persist/save_file.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/scene.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

namespace {

// The split tests walk the part below a row once per row klot; a few starts are enough.
constexpr size_t SPLIT_TEST_STARTS = 32;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "invariant broken after load: %s\n", what);
    std::abort();
}

void checkLinks() {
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

void checkWalks() {
    for (size_t i = 0; i < store.klots.size(); ++i) {
        Klot* k = store.klots[i].get();
        k->setMark(5);
        k->setMark(0);
        k->layoutFrom(k->pos.x, k->pos.y);
        k->setDragState(Normal);
        if (i < SPLIT_TEST_STARTS) {
            k->canDetachBelow();
            k->canDetachAbove();
        }
        (void)k->depthKey();
    }
    if (!allMarksZero()) {
        broken("a walk left marks behind");
    }
    store.update();
    for (const auto& k : store.klots) {
        if (!k->hasBody()) {
            broken("a klot without a body after the update");
        }
    }
    overlay.render();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    freshCore(96, 64);
    // Nothing here may reach the user's data folder.
    headless.knownFolder.reset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    store.clear();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readSaveFile(store, text, SaveReadLimits{4096, 1 << 20});
    checkLinks();
    checkWalks();
    store.clear();
    return 0;
}
