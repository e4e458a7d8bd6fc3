#include "klots/body_set.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "physics/physics_world.h"

#include <cmath>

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

constexpr uint8_t TARGET_BELOW = 0;
constexpr uint8_t TARGET_ABOVE = 1;

constexpr int32_t DRAGGED_MARK = 1;
constexpr int32_t SEARCHED_MARK = 2;
constexpr int32_t TARGET_MARK = 3;
constexpr int32_t TAKEN_MARK = 4;

bool alignedWith(const Klot* k, const Klot* other) {
    const auto x = static_cast<float>(k->pos.x);
    const auto ox = static_cast<float>(other->pos.x);
    return ox - SNAP_HALF_WIDTH < x && x < ox + SNAP_HALF_WIDTH;
}

template <typename Visit>
void walkMarked(Klot* start, Visit visit) {
    walkAssembly(
        start, StartRule::Entered, [](const Klot* k) { return k->mark == DRAGGED_MARK; },
        [&](Klot* k) {
            k->mark = SEARCHED_MARK;
            return visit(k);
        });
}

void destroyBodiesOf(Klot* a, Klot* b) {
    BodySet bodies;
    a->releaseBodies(bodies);
    if (b != nullptr) {
        b->releaseBodies(bodies);
    }
    bodies.destroyAll();
}

// Cuts every vertical link on the far side of p's row; `away` is below for a split from
// what hangs below, above for one from what stands above.
void detachRow(Klot* p, Klot* Klot::*away, Klot* Klot::*back) {
    destroyBodiesOf(p, nullptr);
    for (Klot* r : markRow(p)) {
        if (Klot* beyond = r->*away) {
            beyond->*back = nullptr;
            r->*away = nullptr;
        }
    }
    p->setMark(0);
    store.playDetachSound();
}

}  // namespace

// A target whose facing link is already taken is refused too: linking it would overwrite
// that link and leave its old neighbour pointing at it one-sidedly.
bool Klot::canSnapTo(const Klot* other) const {
    const int32_t dy = other->pos.y - pos.y;
    if (below == nullptr && other->above == nullptr && dy > SNAP_NEAR && dy < SNAP_FAR &&
        alignedWith(this, other)) {
        store.snapSide = TARGET_BELOW;
        return true;
    }
    if (above == nullptr && other->below == nullptr && dy > -SNAP_FAR && dy < -SNAP_NEAR &&
        alignedWith(this, other)) {
        store.snapSide = TARGET_ABOVE;
        return true;
    }
    return false;
}

// Klots of the dragged assembly carry marks 1 and 2 here, so mark 0 means another assembly.
Klot* KlotStore::findSnapTarget(Klot* k) {
    for (const auto& klot : klots) {
        Klot* c = klot.get();
        if (c->mark == 0 && k->canSnapTo(c)) {
            snapFrom = k;
            snapTo = c;
            c->setStatic(true);
            return c;
        }
    }
    return nullptr;
}

Klot* Klot::findSnapInAssembly() {
    Klot* target = nullptr;
    walkMarked(this, [&target](Klot* k) {
        target = store.findSnapTarget(k);
        return target == nullptr;
    });
    return target;
}

Klot* Klot::findSnap() {
    setMark(DRAGGED_MARK);
    Klot* target = findSnapInAssembly();
    setMark(DRAGGED_MARK);
    if (target == nullptr) {
        setMark(0);
        clearSnapCandidates();
        setMark(0);
        return nullptr;
    }
    target->setMark(TARGET_MARK);
    collectSnapCandidates();
    target->setMark(0);
    setMark(0);

    Klot* from = store.snapFrom;
    const PixelPoint to = store.snapTo->pos;
    const int32_t previewY = from->pos.y >= to.y ? to.y + PREVIEW_GAP : to.y - PREVIEW_GAP;
    from->layoutDraw(to.x, previewY);
    from->setMark(0);
    return target;
}

// Each target klot is taken once, by the first dragged klot in walk order that matches it;
// among several matches of one dragged klot the last in store order keeps the slot.
void Klot::collectSnapCandidates() {
    walkMarked(this, [](Klot* k) {
        k->snapAbove = nullptr;
        k->snapBelow = nullptr;
        for (const auto& klot : store.klots) {
            Klot* c = klot.get();
            if (c->mark != TARGET_MARK || !k->canSnapTo(c)) {
                continue;
            }
            c->mark = TAKEN_MARK;
            (c->pos.y < k->pos.y ? k->snapAbove : k->snapBelow) = c;
        }
    });
}

void Klot::linkSnapCandidates() {
    walkAssemblyPostOrder(
        this, [](const Klot* k) { return k->mark == 0; }, [](Klot* k) { k->mark = 1; },
        [](Klot* k) {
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

void Klot::clearSnapCandidates() {
    walkAssembly(
        this, StartRule::Entered, [](const Klot* k) { return k->mark == 0; },
        [](Klot* k) {
            k->mark = 1;
            k->snapAbove = nullptr;
            k->snapBelow = nullptr;
        });
}

// The target keeps its place; everything joined to it is laid out on the grid from it.
void Klot::attach() {
    Klot* target = store.snapTo;
    if (target == nullptr) {
        return;
    }
    destroyBodiesOf(this, target);
    linkSnapCandidates();
    setMark(0);
    target->setMark(0);
    target->layoutDraw(target->pos.x, target->pos.y);
    setMark(0);
    target->moveTo(target->pos.x, target->pos.y);
    setMark(0);
    clearSnapCandidates();
    setMark(0);
    store.playAttachSound();
}

void Klot::detachBelow() {
    detachRow(this, &Klot::below, &Klot::above);
}

void Klot::detachAbove() {
    detachRow(this, &Klot::above, &Klot::below);
}

void KlotStore::onMouseMove(int32_t, int32_t, int32_t dx, int32_t dy) {
    if (mode == SnapPreview) {
        driftX += dx;
        driftY += dy;
        const auto driftTowardsTarget =
            static_cast<float>(snapSide == TARGET_BELOW ? driftY : -driftY);
        if (driftTowardsTarget > COMMIT_DRIFT) {
            physics.releaseDrag();
            setMode(Idle);
            return;
        }
        if (std::fabs(static_cast<float>(driftX)) > CANCEL_DRIFT_X ||
            std::fabs(static_cast<float>(driftY)) > CANCEL_DRIFT_Y) {
            setMode(Drag);
        }
        return;
    }
    driftX = 0;
    driftY = 0;
    // Carried assemblies never snap.
    if (mode == Drag && dragged != nullptr && dragged->findSnap() != nullptr) {
        setMode(SnapPreview);
    }
}
