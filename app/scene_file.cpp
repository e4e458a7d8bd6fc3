#include "app/scene_file.h"

#include "klots/klot_set.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"
#include "render/frame_renderer.h"

#include <algorithm>
#include <limits>
#include <vector>

SceneData sceneDataOf(const KlotStore& store, const PhysicsWorld& physics,
                      const FrameRenderer& view) {
    SceneData scene;
    scene.gravity = physics.isGravityOn();
    scene.debugDraw = view.debugOverlayOn();
    KlotMap<int32_t> numbers;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        numbers.insert(store.klots[i].get(), static_cast<int32_t>(i));
    }
    const auto numberOf = [&numbers](const Klot* k) {
        const int32_t* number = k != nullptr ? numbers.find(k) : nullptr;
        return number != nullptr ? *number : NO_KLOT;
    };
    scene.klots.reserve(store.klots.size());
    for (const auto& k : store.klots) {
        scene.klots.push_back(
            {k->pos.x,
             k->pos.y,
             k->color,
             {numberOf(k->left), numberOf(k->right), numberOf(k->above), numberOf(k->below)}});
    }
    return scene;
}

void applySceneData(const SceneData& scene, KlotStore& store, PhysicsWorld& physics,
                    FrameRenderer& view) {
    if (scene.gravity) {
        physics.setGravity(*scene.gravity ? GRAVITY_ON : 0.0f);
    }
    if (scene.debugDraw) {
        view.setDebugOverlay(*scene.debugDraw);
    }
    std::vector<Klot*> added;
    added.reserve(scene.klots.size());
    for (const SavedKlot& saved : scene.klots) {
        added.push_back(store.add(Klot::create(saved.x, saved.y, saved.color)));
    }
    // The links are symmetric already, so each side is set on its own.
    for (size_t i = 0; i < added.size(); ++i) {
        const auto& links = scene.klots[i].links;
        const auto neighbourAt = [&](LinkSide side) {
            const int32_t n = links[side];
            return n == NO_KLOT ? nullptr : added[static_cast<size_t>(n)];
        };
        added[i]->left = neighbourAt(LINK_LEFT);
        added[i]->right = neighbourAt(LINK_RIGHT);
        added[i]->above = neighbourAt(LINK_ABOVE);
        added[i]->below = neighbourAt(LINK_BELOW);
    }
}

SceneData movedBy(SceneData scene, int64_t dx, int64_t dy) {
    const auto moved = [](int32_t v, int64_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by,
                                                        std::numeric_limits<int32_t>::min(),
                                                        std::numeric_limits<int32_t>::max()));
    };
    for (SavedKlot& k : scene.klots) {
        k.x = moved(k.x, dx);
        k.y = moved(k.y, dy);
    }
    return scene;
}
