#include "klots/mouse_interaction.h"

#include "app/overlay_window.h"
#include "klots/klot_store.h"
#include "physics/physics_world.h"

#include <box2d/b2_mouse_joint.h>

namespace {

bool inAssemblyOf(Klot* member, Klot* k) {
    member->setMark(1);
    const bool inside = k->mark == 1;
    member->setMark(0);
    return inside;
}

// Splitting the assembly on the drag joint would destroy the joint with its body while the
// mode still says it is held, and splitting the snap target would leave the preview's
// candidates in a piece that keeps a body of its own through the commit. Such a split is
// refused; any other assembly may be split during a preview or a carry.
bool heldByInteraction(Klot* k) {
    const bool onJoint =
        physics.mouseJoint != nullptr && k->hasBody() && k->body == physics.mouseJoint->GetBodyB();
    return onJoint || (store.snapTo != nullptr && inAssemblyOf(store.snapTo, k));
}

void split(Klot* k) {
    // A row that could be split both ways loses what hangs below it.
    if (k->canDetachBelow()) {
        k->detachBelow();
    } else if (k->canDetachAbove()) {
        k->detachAbove();
    }
}

HookAnswer onMove(PixelPoint c) {
    if (store.mode != Idle) {
        physics.setDragTarget(c.toMetres());
        store.onMouseMove(c.x, c.y, c.x - overlay.lastCursor.x, c.y - overlay.lastCursor.y);
    }
    overlay.lastCursor = c;
    return HookAnswer::Proceed;
}

HookAnswer onLeftDown(PixelPoint c) {
    physics.setDragTarget(c.toMetres());
    if (store.mode == Drag) {
        return HookAnswer::Proceed;
    }
    Klot* k = physics.pick(c.toMetres());
    if (k == nullptr) {
        return HookAnswer::Proceed;
    }
    store.beginDrag(k, c.x, c.y);
    return HookAnswer::Swallow;
}

HookAnswer onLeftUp() {
    physics.releaseDrag();
    if (store.mode == Drag || store.mode == SnapPreview) {
        store.setMode(Idle);
        return HookAnswer::Swallow;
    }
    return HookAnswer::Proceed;
}

HookAnswer onRightDown(PixelPoint c) {
    physics.setDragTarget(c.toMetres());
    if (store.mode == Drag) {
        return HookAnswer::Proceed;
    }
    Klot* k = store.klotAt(c.x, c.y);
    if (k == nullptr) {
        return HookAnswer::Proceed;
    }
    if (heldByInteraction(k)) {
        return HookAnswer::Swallow;
    }
    split(k);
    // The pieces need bodies now, so that the pick can find the one under the pointer.
    store.createMissingBodies();
    Klot* p = physics.pick(c.toMetres());
    if (p == nullptr) {
        return HookAnswer::Swallow;
    }
    store.beginCarry(p, c.x, c.y);
    overlay.swallowRightUp = true;
    return HookAnswer::Swallow;
}

// The flag stands for a carry's press, whose release is swallowed even after the mode has
// moved on.
HookAnswer onRightUp() {
    physics.releaseDrag();
    if (store.mode != Idle) {
        overlay.swallowRightUp = false;
        store.setMode(Idle);
        return HookAnswer::Swallow;
    }
    if (overlay.swallowRightUp) {
        overlay.swallowRightUp = false;
        return HookAnswer::Swallow;
    }
    return HookAnswer::Proceed;
}

}  // namespace

HookAnswer handleMouseEvent(uint32_t message, PixelPoint cursor) {
    switch (static_cast<MouseMessage>(message)) {
        case MouseMessage::Move:
            return onMove(cursor);
        case MouseMessage::LeftDown:
            return onLeftDown(cursor);
        case MouseMessage::LeftUp:
            return onLeftUp();
        case MouseMessage::RightDown:
            return onRightDown(cursor);
        case MouseMessage::RightUp:
            return onRightUp();
    }
    return HookAnswer::NextHook;
}

void KlotStore::beginDrag(Klot* anchor, int32_t, int32_t) {
    dragged = anchor;
    if (mode != Drag) {
        anchor->clearHeld();
        if (snapTo != nullptr) {
            snapTo->setStatic(false);
            snapTo->clearHeld();
            snapTo = nullptr;
        }
        mode = Drag;
    }
    anchor->setDragState(Lifted);
}

void KlotStore::beginCarry(Klot* anchor, int32_t, int32_t) {
    dragged = anchor;
    if (mode != Carry) {
        anchor->clearHeld();
        mode = Carry;
    }
    anchor->setDragState(Carried);
}

void KlotStore::setMode(InteractionMode m) {
    if (m == mode) {
        return;
    }
    if (dragged != nullptr) {
        dragged->clearHeld();
    }
    if (m == Idle) {
        if (mode == SnapPreview && dragged != nullptr) {
            physics.releaseDrag();
            dragged->attach();
        }
        if (dragged != nullptr) {
            dragged->setDragState(Normal);
        }
        dragged = nullptr;
        snapTo = nullptr;
        driftX = 0;
        driftY = 0;
    } else if (m == Drag) {
        if (snapTo != nullptr) {
            snapTo->setStatic(false);
            snapTo->clearHeld();
            snapTo = nullptr;
        }
    } else if (m == SnapPreview) {
        if (dragged != nullptr) {
            dragged->setHeld();
        }
    }
    mode = m;
}
