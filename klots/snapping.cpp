#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "physics/physics_world.h"

#include <cmath>
#include <optional>

namespace {

// The target's y must differ by more than SNAP_NEAR and less than SNAP_FAR, and its x by
// less than SNAP_HALF_WIDTH (compared in single precision).
constexpr int32_t SNAP_NEAR = 18;
constexpr int32_t SNAP_FAR = 33;
constexpr float SNAP_HALF_WIDTH = 7.5f;
// The dragged klot is shown this far from the target during a preview, 3 pixels beyond the
// grid step, so the preview reads as not yet joined.
constexpr int32_t PREVIEW_GAP = 21;
constexpr float COMMIT_DRIFT = 7.5f;
constexpr float CANCEL_DRIFT_X = 22.5f;
constexpr float CANCEL_DRIFT_Y = 9.0f;

bool alignedWith(const Klot* k, const Klot* other) {
    const auto x = static_cast<float>(k->pos.x);
    const auto ox = static_cast<float>(other->pos.x);
    return ox - SNAP_HALF_WIDTH < x && x < ox + SNAP_HALF_WIDTH;
}

void destroyBodiesOf(PhysicsWorld& world, Klot* a, Klot* b) {
    BodySet bodies;
    a->releaseBodies(bodies);
    if (b != nullptr) {
        b->releaseBodies(bodies);
    }
    bodies.destroyAll(world);
}

void clearSnapCandidates(Klot* start) {
    walkAssembly(start, StartRule::Entered, always, [](Klot* k) {
        k->snapAbove = nullptr;
        k->snapBelow = nullptr;
    });
}

void linkSnapCandidates(Klot* start) {
    walkAssemblyPostOrder(start, always, [](Klot* k) {
        if (k->snapAbove != nullptr) {
            k->linkAbove(k->snapAbove);
            k->snapAbove = nullptr;
        }
        if (k->snapBelow != nullptr) {
            k->linkBelow(k->snapBelow);
            k->snapBelow = nullptr;
        }
    });
}

// Cuts every vertical link on the far side of p's row; `away` is below for a split from
// what hangs below, above for one from what stands above.
void detachRow(KlotStore& store, Klot* p, Klot* Klot::*away, Klot* Klot::*back) {
    destroyBodiesOf(store.world, p, nullptr);
    for (Klot* r : rowOf(p)) {
        if (Klot* beyond = r->*away) {
            beyond->*back = nullptr;
            r->*away = nullptr;
        }
    }
    store.playDetachSound();
}

}  // namespace

// A target whose facing link is already taken is refused: linking it would overwrite that
// link and leave its old neighbour pointing at it one-sidedly.
std::optional<Side> snapSideTo(const Klot* k, const Klot* other) {
    const int32_t dy = other->pos.y - k->pos.y;
    if (k->below == nullptr && other->above == nullptr && dy > SNAP_NEAR && dy < SNAP_FAR &&
        alignedWith(k, other)) {
        return Side::Below;
    }
    if (k->above == nullptr && other->below == nullptr && dy > -SNAP_FAR && dy < -SNAP_NEAR &&
        alignedWith(k, other)) {
        return Side::Above;
    }
    return std::nullopt;
}

// The first klot in store order outside the dragged assembly that k can snap to.
Klot* KlotStore::findSnapTarget(Klot* k, const KlotSet& draggedAssembly) {
    for (const auto& klot : klots) {
        Klot* c = klot.get();
        if (draggedAssembly.contains(c)) {
            continue;
        }
        if (const std::optional<Side> side = snapSideTo(k, c)) {
            snapSide = *side;
            snapFrom = k;
            snapTo = c;
            c->setStatic(true);
            return c;
        }
    }
    return nullptr;
}

// Each target klot is taken once, by the first dragged klot in walk order that matches it;
// among several matches of one dragged klot the last in store order keeps the slot.
void KlotStore::collectSnapCandidates(Klot* start, Klot* target) {
    const KlotSet targetAssembly = assemblySetOf(target);
    KlotSet taken;
    walkAssembly(start, StartRule::Entered, always, [&](Klot* k) {
        k->snapAbove = nullptr;
        k->snapBelow = nullptr;
        for (const auto& klot : klots) {
            Klot* c = klot.get();
            if (!targetAssembly.contains(c) || taken.contains(c)) {
                continue;
            }
            const std::optional<Side> side = snapSideTo(k, c);
            if (!side) {
                continue;
            }
            snapSide = *side;
            taken.insert(c);
            (c->pos.y < k->pos.y ? k->snapAbove : k->snapBelow) = c;
        }
    });
}

Klot* KlotStore::findSnap(Klot* start) {
    const KlotSet draggedAssembly = assemblySetOf(start);
    Klot* target = nullptr;
    walkAssembly(start, StartRule::Entered, always, [&](Klot* k) {
        target = findSnapTarget(k, draggedAssembly);
        return target == nullptr;
    });
    if (target == nullptr) {
        clearSnapCandidates(start);
        return nullptr;
    }
    collectSnapCandidates(start, target);
    const PixelPoint to = snapTo->pos;
    const int32_t previewY = snapFrom->pos.y >= to.y ? to.y + PREVIEW_GAP : to.y - PREVIEW_GAP;
    snapFrom->layoutDraw(to.x, previewY);
    return target;
}

// The target keeps its place; everything joined to it is laid out on the grid from it.
void KlotStore::attach(Klot* k) {
    Klot* target = snapTo;
    if (target == nullptr) {
        return;
    }
    destroyBodiesOf(world, k, target);
    linkSnapCandidates(k);
    target->layoutDraw(target->pos.x, target->pos.y);
    target->moveTo(target->pos.x, target->pos.y, world.screenHeight);
    clearSnapCandidates(k);
    playAttachSound();
}

void KlotStore::detachBelow(Klot* k) {
    detachRow(*this, k, &Klot::below, &Klot::above);
}

void KlotStore::detachAbove(Klot* k) {
    detachRow(*this, k, &Klot::above, &Klot::below);
}

void KlotStore::onMouseMove(int32_t dx, int32_t dy) {
    if (mode == InteractionMode::SnapPreview) {
        driftX += dx;
        driftY += dy;
        const auto driftTowardsTarget =
            static_cast<float>(snapSide == Side::Below ? driftY : -driftY);
        if (driftTowardsTarget > COMMIT_DRIFT) {
            world.releaseDrag();
            setMode(InteractionMode::Idle);
            return;
        }
        if (std::fabs(static_cast<float>(driftX)) > CANCEL_DRIFT_X ||
            std::fabs(static_cast<float>(driftY)) > CANCEL_DRIFT_Y) {
            setMode(InteractionMode::Drag);
        }
        return;
    }
    driftX = 0;
    driftY = 0;
    // Carried assemblies never snap.
    if (mode == InteractionMode::Drag && dragged != nullptr && findSnap(dragged) != nullptr) {
        setMode(InteractionMode::SnapPreview);
    }
}
