#include "klots/snapping.h"

#include "klots/assembly_bodies.h"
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

bool alignedWith(const Klot* k, const Klot* other) {
    const auto x = static_cast<float>(k->pos.x);
    const auto ox = static_cast<float>(other->pos.x);
    return ox - SNAP_HALF_WIDTH < x && x < ox + SNAP_HALF_WIDTH;
}

void destroyBodiesOf(PhysicsWorld& world, Klot* a, Klot* b) {
    BodySet bodies;
    releaseBodies(a, bodies);
    if (b != nullptr) {
        releaseBodies(b, bodies);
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
            linkAbove(k, k->snapAbove);
            k->snapAbove = nullptr;
        }
        if (k->snapBelow != nullptr) {
            linkBelow(k, k->snapBelow);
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

// The first klot in store order outside the dragged assembly that k can snap to, made static.
std::optional<SnapMatch> findSnapTarget(const KlotStore& store, Klot* k,
                                        const KlotSet& draggedAssembly) {
    for (const auto& klot : store.klots) {
        Klot* c = klot.get();
        if (draggedAssembly.contains(c)) {
            continue;
        }
        if (const std::optional<Side> side = snapSideTo(k, c)) {
            setStatic(c, true);
            return SnapMatch{*side, k, c};
        }
    }
    return std::nullopt;
}

// Each target klot is taken once, by the first dragged klot in walk order that matches it;
// among several matches of one dragged klot the last in store order keeps the slot. The
// match's side becomes the last candidate's.
void collectSnapCandidates(const KlotStore& store, Klot* start, SnapMatch& match) {
    const KlotSet targetAssembly = assemblySetOf(match.to);
    KlotSet taken;
    walkAssembly(start, StartRule::Entered, always, [&](Klot* k) {
        k->snapAbove = nullptr;
        k->snapBelow = nullptr;
        for (const auto& klot : store.klots) {
            Klot* c = klot.get();
            if (!targetAssembly.contains(c) || taken.contains(c)) {
                continue;
            }
            const std::optional<Side> side = snapSideTo(k, c);
            if (!side) {
                continue;
            }
            match.side = *side;
            taken.insert(c);
            (c->pos.y < k->pos.y ? k->snapAbove : k->snapBelow) = c;
        }
    });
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

std::optional<SnapMatch> findSnap(const KlotStore& store, Klot* start) {
    const KlotSet draggedAssembly = assemblySetOf(start);
    std::optional<SnapMatch> match;
    walkAssembly(start, StartRule::Entered, always, [&](Klot* k) {
        match = findSnapTarget(store, k, draggedAssembly);
        return !match;
    });
    if (!match) {
        clearSnapCandidates(start);
        return std::nullopt;
    }
    collectSnapCandidates(store, start, *match);
    const PixelPoint to = match->to->pos;
    const int32_t previewY = match->from->pos.y >= to.y ? to.y + PREVIEW_GAP : to.y - PREVIEW_GAP;
    layoutDraw(match->from, to.x, previewY);
    return match;
}

void attach(KlotStore& store, Klot* k, const SnapMatch& match) {
    Klot* target = match.to;
    if (target == nullptr) {
        return;
    }
    destroyBodiesOf(store.world, k, target);
    linkSnapCandidates(k);
    layoutDraw(target, target->pos.x, target->pos.y);
    moveTo(target, target->pos.x, target->pos.y, store.world.bottomEdge());
    clearSnapCandidates(k);
    store.playAttachSound();
}

void detachBelow(KlotStore& store, Klot* k) {
    detachRow(store, k, &Klot::below, &Klot::above);
}

void detachAbove(KlotStore& store, Klot* k) {
    detachRow(store, k, &Klot::above, &Klot::below);
}
