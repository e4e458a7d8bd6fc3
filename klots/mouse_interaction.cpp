#include "klots/mouse_interaction.h"

#include "klots/klot_store.h"
#include "physics/physics_world.h"

#include <box2d/b2_mouse_joint.h>

namespace {

using Mode = InteractionMode;

// Splitting the assembly on the drag joint would destroy the joint with its body while the
// mode still says it is held, and splitting the snap target would leave the preview's
// candidates in a piece that keeps a body of its own through the commit. Such a split is
// refused; any other assembly may be split during a preview or a carry.
bool heldByInteraction(const KlotStore& store, Klot* k) {
    const PhysicsWorld& physics = store.world;
    const bool onJoint =
        physics.mouseJoint != nullptr && k->hasBody() && k->body == physics.mouseJoint->GetBodyB();
    return onJoint || (store.snapTo != nullptr && assemblySetOf(store.snapTo).contains(k));
}

void split(KlotStore& store, Klot* k) {
    // A row that could be split both ways loses what hangs below it.
    if (k->canDetachBelow()) {
        store.detachBelow(k);
    } else if (k->canDetachAbove()) {
        store.detachAbove(k);
    }
}

// The press takes the assembly of the klot drawn under the pointer, `shown`, if any: the
// boxes are taller than the grid, so near the bottom of a face the pointer is in the box of
// the klot below as well.
Klot* pickAnchor(PhysicsWorld& physics, PixelPoint c, const Klot* shown) {
    b2Body* body = physics.pick(physics.toMetres(c), shown != nullptr ? shown->body : nullptr);
    return body != nullptr ? anchorOf(body) : nullptr;
}

bool onMove(KlotStore& store, PixelPoint c) {
    if (store.mode != Mode::Idle) {
        store.world.setDragTarget(store.world.toMetres(c));
        store.onMouseMove(c.x - store.lastCursor.x, c.y - store.lastCursor.y);
    }
    store.lastCursor = c;
    return false;
}

bool onLeftDown(KlotStore& store, PixelPoint c) {
    store.world.setDragTarget(store.world.toMetres(c));
    if (store.mode == Mode::Drag) {
        return false;
    }
    Klot* k = pickAnchor(store.world, c, store.klotAt(c.x, c.y));
    if (k == nullptr) {
        return false;
    }
    store.beginDrag(k);
    return true;
}

bool onLeftUp(KlotStore& store) {
    store.world.releaseDrag();
    if (store.mode == Mode::Drag || store.mode == Mode::SnapPreview) {
        store.setMode(Mode::Idle);
        return true;
    }
    return false;
}

bool onRightDown(KlotStore& store, PixelPoint c) {
    store.world.setDragTarget(store.world.toMetres(c));
    if (store.mode == Mode::Drag) {
        return false;
    }
    Klot* k = store.klotAt(c.x, c.y);
    if (k == nullptr) {
        return false;
    }
    if (heldByInteraction(store, k)) {
        return true;
    }
    split(store, k);
    // The pieces need bodies now, so that the pick can find the one under the pointer.
    store.createMissingBodies();
    Klot* p = pickAnchor(store.world, c, k);
    if (p == nullptr) {
        return true;
    }
    store.beginCarry(p);
    store.swallowRightUp = true;
    return true;
}

bool onRightUp(KlotStore& store) {
    store.world.releaseDrag();
    if (store.mode != Mode::Idle) {
        store.swallowRightUp = false;
        store.setMode(Mode::Idle);
        return true;
    }
    if (store.swallowRightUp) {
        store.swallowRightUp = false;
        return true;
    }
    return false;
}

// With every button up nothing is held; but a carry's piece keeps its look through a left
// drag begun meanwhile, and its release ends only the drag. So every look ends here.
void restWhenNoButtonIsPressed(KlotStore& store) {
    if (store.leftPressed || store.rightPressed) {
        return;
    }
    for (const auto& k : store.klots) {
        k->dragState = DragState::Normal;
        k->held = false;
    }
}

// A press with no release since the last one is taken as the state table says, so a lost
// release is made good by the next one.
bool onButton(KlotStore& store, PointerEvent event, PixelPoint point) {
    switch (event) {
        case PointerEvent::LeftDown:
            store.leftPressed = true;
            return onLeftDown(store, point);
        case PointerEvent::RightDown:
            store.rightPressed = true;
            return onRightDown(store, point);
        case PointerEvent::LeftUp: {
            store.leftPressed = false;
            const bool consumed = onLeftUp(store);
            restWhenNoButtonIsPressed(store);
            return consumed;
        }
        case PointerEvent::RightUp: {
            store.rightPressed = false;
            const bool consumed = onRightUp(store);
            restWhenNoButtonIsPressed(store);
            return consumed;
        }
        case PointerEvent::Move:
            break;
    }
    return false;
}

}  // namespace

bool handlePointerEvent(KlotStore& store, PointerEvent event, PixelPoint point) {
    if (event == PointerEvent::Move) {
        return onMove(store, point);
    }
    return onButton(store, event, point);
}

void releaseEveryButton(KlotStore& store) {
    handlePointerEvent(store, PointerEvent::LeftUp, store.lastCursor);
    handlePointerEvent(store, PointerEvent::RightUp, store.lastCursor);
}

void KlotStore::beginDrag(Klot* anchor) {
    dragged = anchor;
    if (mode != Mode::Drag) {
        anchor->clearHeld();
        if (snapTo != nullptr) {
            snapTo->setStatic(false);
            snapTo->clearHeld();
            snapTo = nullptr;
        }
        mode = Mode::Drag;
    }
    anchor->setDragState(DragState::Lifted);
}

void KlotStore::beginCarry(Klot* anchor) {
    dragged = anchor;
    if (mode != Mode::Carry) {
        anchor->clearHeld();
        mode = Mode::Carry;
    }
    anchor->setDragState(DragState::Carried);
}

void KlotStore::setMode(InteractionMode m) {
    if (m == mode) {
        return;
    }
    if (dragged != nullptr) {
        dragged->clearHeld();
    }
    if (m == Mode::Idle) {
        if (mode == Mode::SnapPreview && dragged != nullptr) {
            world.releaseDrag();
            attach(dragged);
        }
        if (dragged != nullptr) {
            dragged->setDragState(DragState::Normal);
        }
        dragged = nullptr;
        snapTo = nullptr;
        driftX = 0;
        driftY = 0;
    } else if (m == Mode::Drag) {
        if (snapTo != nullptr) {
            snapTo->setStatic(false);
            snapTo->clearHeld();
            snapTo = nullptr;
        }
    } else if (m == Mode::SnapPreview) {
        if (dragged != nullptr) {
            dragged->setHeld();
        }
    }
    mode = m;
}
