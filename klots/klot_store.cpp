#include "klots/klot_store.h"

#include "klots/assembly_bodies.h"
#include "klots/body_set.h"
#include "klots/link_walks.h"
#include "klots/sound_player.h"
#include "physics/physics_world.h"

Klot* KlotStore::add(std::unique_ptr<Klot> klot) {
    klots.push_back(std::move(klot));
    return klots.back().get();
}

void KlotStore::clear() {
    releaseAllBodies();
    klots.clear();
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

void KlotStore::update() {
    for (size_t i = 0; i < klots.size(); ++i) {
        Klot* k = klots[i].get();
        if (k->hasBody()) {
            k->syncFromBody(world.bottomEdge());
        } else {
            buildAssemblyBody(world, k);
            layoutDraw(k, k->pos.x, k->pos.y);
        }
    }
}

void KlotStore::createMissingBodies() {
    for (const auto& klot : klots) {
        Klot* k = klot.get();
        if (!k->hasBody()) {
            layoutDraw(k, k->pos.x, k->pos.y);
            buildAssemblyBody(world, k);
        }
    }
}

void KlotStore::playAttachSound() {
    sounds.playSound(ATTACH_SOUNDS[random.next() % ATTACH_SOUNDS.size()]);
}

void KlotStore::playDetachSound() {
    sounds.playSound(DETACH_SOUNDS[random.next() % DETACH_SOUNDS.size()]);
}
