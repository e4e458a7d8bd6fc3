#include "klots/mouse_interaction.h"

#include "klots/assembly_bodies.h"
#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "physics/physics_world.h"

#include <box2d/b2_mouse_joint.h>

#include <cmath>

namespace {

using Mode = InteractionMode;

// Pulled on this far towards the target, a preview joins; this far sideways or back, it goes
// back to a drag.
constexpr float COMMIT_DRIFT = 7.5f;
constexpr float CANCEL_DRIFT_X = 22.5f;
constexpr float CANCEL_DRIFT_Y = 9.0f;

void split(KlotStore& store, Klot* k) {
    // A row that could be split both ways loses what hangs below it.
    if (canDetachBelow(k)) {
        detachBelow(store, k);
    } else if (canDetachAbove(k)) {
        detachAbove(store, k);
    }
}

// The press takes the assembly of the klot drawn under the pointer, `shown`, if any: the
// boxes are taller than the grid, so near the bottom of a face the pointer is in the box of
// the klot below as well.
Klot* pickAnchor(PhysicsWorld& physics, PixelPoint c, const Klot* shown) {
    b2Body* body = physics.pick(physics.toMetres(c), shown != nullptr ? shown->body : nullptr);
    return body != nullptr ? anchorOf(body) : nullptr;
}

}  // namespace

// A press with no release since the last one is taken as the state table says, so a lost
// release is made good by the next one.
bool MouseInteraction::handle(PointerEvent event, PixelPoint point) {
    switch (event) {
        case PointerEvent::Move:
            return onMove(point);
        case PointerEvent::LeftDown:
            leftPressed_ = true;
            return onLeftDown(point);
        case PointerEvent::LeftUp: {
            leftPressed_ = false;
            const bool consumed = onLeftUp();
            restWhenNoButtonIsPressed();
            return consumed;
        }
        case PointerEvent::RightDown:
            rightPressed_ = true;
            return onRightDown(point);
        case PointerEvent::RightUp: {
            rightPressed_ = false;
            const bool consumed = onRightUp();
            restWhenNoButtonIsPressed();
            return consumed;
        }
    }
    return false;
}

// Every button's release, whichever of them ends what the mouse has grabbed.
void MouseInteraction::letGo() {
    handle(PointerEvent::LeftUp, lastCursor_);
    handle(PointerEvent::RightUp, lastCursor_);
    swallowRightUp_ = false;
}

// With every button up nothing is grabbed; but a carry's piece keeps its look through a left
// drag begun meanwhile, and that drag's release ends only the drag. So every look ends here.
void MouseInteraction::restWhenNoButtonIsPressed() {
    if (leftPressed_ || rightPressed_) {
        return;
    }
    for (const auto& k : store_.klots) {
        k->dragState = DragState::Normal;
        k->pinnedToPreview = false;
    }
}

void MouseInteraction::end() {
    store_.world.releaseDrag();
    cancelPreview();
    if (holds()) {
        if (grabbed_ != nullptr) {
            grabbed_->unpinFromPreview();
        }
        becomeIdle();
    }
    for (const auto& k : store_.klots) {
        k->drawPos = k->pos;
    }
}

// A drag, preview or carry would keep pointers to the klots deleted next and a joint on a
// body destroyed with them.
void MouseInteraction::forget() {
    store_.world.releaseDrag();
    mode_ = Mode::Idle;
    grabbed_ = nullptr;
    snap_ = {};
    driftX_ = 0;
    driftY_ = 0;
}

// Splitting the assembly on the drag joint would destroy the joint with its body while the
// mode still says it is grabbed, and splitting the snap target would leave the preview's
// candidates in a piece that keeps a body of its own through the commit. Such a split is
// refused; any other assembly may be split during a preview or a carry.
bool MouseInteraction::onJointOrSnapTarget(Klot* k) const {
    const PhysicsWorld& physics = store_.world;
    const bool onJoint =
        physics.mouseJoint != nullptr && k->hasBody() && k->body == physics.mouseJoint->GetBodyB();
    return onJoint || (snap_.to != nullptr && assemblySetOf(snap_.to).contains(k));
}

bool MouseInteraction::onMove(PixelPoint c) {
    if (holds()) {
        store_.world.setDragTarget(store_.world.toMetres(c));
        follow(c.x - lastCursor_.x, c.y - lastCursor_.y);
    }
    lastCursor_ = c;
    return false;
}

bool MouseInteraction::onLeftDown(PixelPoint c) {
    store_.world.setDragTarget(store_.world.toMetres(c));
    if (mode_ == Mode::Drag) {
        return false;
    }
    Klot* k = pickAnchor(store_.world, c, store_.klotAt(c.x, c.y));
    if (k == nullptr) {
        return false;
    }
    beginDrag(k);
    return true;
}

bool MouseInteraction::onLeftUp() {
    store_.world.releaseDrag();
    if (mode_ == Mode::Drag || mode_ == Mode::SnapPreview) {
        release();
        return true;
    }
    return false;
}

bool MouseInteraction::onRightDown(PixelPoint c) {
    store_.world.setDragTarget(store_.world.toMetres(c));
    if (mode_ == Mode::Drag) {
        return false;
    }
    Klot* k = store_.klotAt(c.x, c.y);
    if (k == nullptr) {
        return false;
    }
    if (onJointOrSnapTarget(k)) {
        return true;
    }
    split(store_, k);
    // The pieces need bodies now, so that the pick can find the one under the pointer.
    store_.createMissingBodies();
    Klot* p = pickAnchor(store_.world, c, k);
    if (p == nullptr) {
        return true;
    }
    beginCarry(p);
    swallowRightUp_ = true;
    return true;
}

bool MouseInteraction::onRightUp() {
    store_.world.releaseDrag();
    if (holds()) {
        swallowRightUp_ = false;
        release();
        return true;
    }
    if (swallowRightUp_) {
        swallowRightUp_ = false;
        return true;
    }
    return false;
}

void MouseInteraction::follow(int32_t dx, int32_t dy) {
    if (mode_ == Mode::SnapPreview) {
        driftX_ += dx;
        driftY_ += dy;
        const auto driftTowardsTarget =
            static_cast<float>(snap_.side == Side::Below ? driftY_ : -driftY_);
        if (driftTowardsTarget > COMMIT_DRIFT) {
            store_.world.releaseDrag();
            release();
            return;
        }
        if (std::fabs(static_cast<float>(driftX_)) > CANCEL_DRIFT_X ||
            std::fabs(static_cast<float>(driftY_)) > CANCEL_DRIFT_Y) {
            cancelPreview();
        }
        return;
    }
    driftX_ = 0;
    driftY_ = 0;
    // Carried assemblies never snap.
    if (mode_ == Mode::Drag && grabbed_ != nullptr) {
        if (const std::optional<SnapMatch> match = findSnap(store_, grabbed_)) {
            showPreview(*match);
        }
    }
}

void MouseInteraction::beginDrag(Klot* anchor) {
    grabbed_ = anchor;
    if (mode_ != Mode::Drag) {
        anchor->unpinFromPreview();
        freeTarget();
        mode_ = Mode::Drag;
    }
    setDragState(anchor, DragState::Lifted);
}

void MouseInteraction::beginCarry(Klot* anchor) {
    grabbed_ = anchor;
    if (mode_ != Mode::Carry) {
        anchor->unpinFromPreview();
        mode_ = Mode::Carry;
    }
    setDragState(anchor, DragState::Carried);
}

// While the preview lasts, the grabbed assembly stays drawn where the preview shows it.
void MouseInteraction::showPreview(const SnapMatch& match) {
    snap_ = match;
    grabbed_->pinToPreview();
    mode_ = Mode::SnapPreview;
}

void MouseInteraction::cancelPreview() {
    if (mode_ != Mode::SnapPreview) {
        return;
    }
    if (grabbed_ != nullptr) {
        grabbed_->unpinFromPreview();
    }
    freeTarget();
    mode_ = Mode::Drag;
}

void MouseInteraction::commitPreview() {
    store_.world.releaseDrag();
    attach(store_, grabbed_, snap_);
}

void MouseInteraction::release() {
    if (grabbed_ != nullptr) {
        grabbed_->unpinFromPreview();
        if (mode_ == Mode::SnapPreview) {
            commitPreview();
        }
    }
    becomeIdle();
}

void MouseInteraction::becomeIdle() {
    if (grabbed_ != nullptr) {
        setDragState(grabbed_, DragState::Normal);
    }
    grabbed_ = nullptr;
    snap_ = {};
    driftX_ = 0;
    driftY_ = 0;
    mode_ = Mode::Idle;
}

void MouseInteraction::freeTarget() {
    if (snap_.to != nullptr) {
        setStatic(snap_.to, false);
        snap_.to->unpinFromPreview();
    }
    snap_ = {};
}
