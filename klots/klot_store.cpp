#include "klots/klot_store.h"

#include "klots/body_set.h"
#include "physics/physics_world.h"

Klot* KlotStore::add(std::unique_ptr<Klot> klot) {
    klots.push_back(std::move(klot));
    return klots.back().get();
}

void KlotStore::clear() {
    // A drag, preview or carry in progress would keep pointers to the klots deleted here
    // and a joint on a body destroyed here.
    world.releaseDrag();
    mode = InteractionMode::Idle;
    dragged = nullptr;
    snapFrom = nullptr;
    snapTo = nullptr;
    driftX = 0;
    driftY = 0;
    releaseAllBodies();
    klots.clear();
}

void KlotStore::endInteraction() {
    world.releaseDrag();
    if (mode == InteractionMode::SnapPreview) {
        setMode(InteractionMode::Drag);
    }
    setMode(InteractionMode::Idle);
    for (const auto& k : klots) {
        k->drawPos = k->pos;
    }
}

void KlotStore::releaseAllBodies() {
    // Every klot is visited anyway, so no walk is needed to find the bodies; that keeps
    // it safe on any link graph a file could describe.
    BodySet bodies;
    for (const auto& k : klots) {
        if (k->hasBody()) {
            bodies.insert(k->body);
            k->body = nullptr;
            k->shape = nullptr;
        }
    }
    if (!bodies.bodies().empty()) {
        world.settleNewShapes();
    }
    bodies.destroyAll(world);
}

Klot* KlotStore::klotAt(int32_t x, int32_t y) const {
    for (const auto& k : klots) {
        if (k->contains(x, y)) {
            return k.get();
        }
    }
    return nullptr;
}
