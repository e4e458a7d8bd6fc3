#include "tests/support/invariants.h"

#include "klots/klot_store.h"
#include "klots/link_walks.h"
#include "klots/mouse_interaction.h"
#include "physics/physics_world.h"

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_mouse_joint.h>

#include <algorithm>
#include <sstream>
#include <utility>
#include <vector>

std::string invariantFaults(const KlotStore& store, const MouseInteraction& interaction,
                            const PhysicsWorld& physics) {
    using Mode = InteractionMode;
    std::ostringstream fault;
    std::vector<std::pair<const Klot*, int>> klots;
    klots.reserve(store.klots.size());
    for (const auto& k : store.klots) {
        klots.emplace_back(k.get(), static_cast<int>(klots.size()));
    }
    std::sort(klots.begin(), klots.end());
    auto indexOf = [&klots](const Klot* k) {
        auto it = std::lower_bound(klots.begin(), klots.end(), std::make_pair(k, -1));
        return it != klots.end() && it->first == k ? it->second : -1;
    };
    auto known = [&indexOf](const Klot* k) { return k == nullptr || indexOf(k) >= 0; };
    std::vector<const b2Body*> bodies;
    for (const b2Body* b = physics.world->GetBodyList(); b != nullptr; b = b->GetNext()) {
        bodies.push_back(b);
    }
    std::sort(bodies.begin(), bodies.end());

    if (!known(interaction.grabbed()) || !known(interaction.snap().to) ||
        !known(interaction.snap().from)) {
        fault << "store points at a deleted klot; ";
    }

    const InteractionMode mode = interaction.mode();
    if ((mode == Mode::Idle) != (interaction.grabbed() == nullptr))
        fault << "dragged disagrees with mode; ";
    if ((mode == Mode::SnapPreview) != (interaction.snap().to != nullptr))
        fault << "snapTo disagrees; ";
    if (b2MouseJoint* joint = physics.mouseJoint) {
        bool inWorld = false;
        for (const b2Joint* j = physics.world->GetJointList(); j != nullptr; j = j->GetNext()) {
            inWorld = inWorld || j == joint;
        }
        if (!inWorld)
            fault << "dangling joint; ";
        if (mode == Mode::Idle)
            fault << "joint while idle; ";
        if (interaction.grabbed() != nullptr && joint->GetBodyB() != interaction.grabbed()->body) {
            fault << "joint not on the dragged body; ";
        }
    }
    if (physics.world->GetJointCount() != (physics.mouseJoint != nullptr ? 1 : 0)) {
        fault << "stray joint; ";
    }

    // Assemblies found by following links, independently of the product's walks.
    std::vector<int> assemblyOf(store.klots.size(), -1);
    std::vector<std::pair<b2Body*, int>> builtAssemblies;
    int assemblies = 0;
    for (size_t i = 0; i < store.klots.size(); ++i) {
        if (assemblyOf[i] >= 0) {
            continue;
        }
        const int id = assemblies++;
        b2Body* body = store.klots[i]->body;
        std::vector<const Klot*> pending{store.klots[i].get()};
        assemblyOf[i] = id;
        while (!pending.empty()) {
            const Klot* k = pending.back();
            pending.pop_back();
            if (k->body != body)
                fault << "assembly with two bodies; ";
            for (Side side : {Side::Left, Side::Right, Side::Above, Side::Below}) {
                const Klot* n = neighbour(k, side);
                if (n == nullptr) {
                    continue;
                }
                if (n == k) {
                    fault << "a klot is its own neighbour; ";
                    continue;
                }
                const int at = indexOf(n);
                if (at < 0) {
                    fault << "link to a deleted klot; ";
                    continue;
                }
                if (neighbour(n, opposite(side)) != k) {
                    fault << "one-sided link; ";
                }
                if (assemblyOf[static_cast<size_t>(at)] < 0) {
                    assemblyOf[static_cast<size_t>(at)] = id;
                    pending.push_back(n);
                }
            }
            if (!known(k->snapAbove) || !known(k->snapBelow))
                fault << "stale candidate; ";
        }
        if (body != nullptr) {
            if (!std::binary_search(bodies.begin(), bodies.end(), body)) {
                fault << "klot on a destroyed body; ";
            }
            builtAssemblies.emplace_back(body, id);
        }
    }
    std::sort(builtAssemblies.begin(), builtAssemblies.end());
    for (size_t i = 1; i < builtAssemblies.size(); ++i) {
        if (builtAssemblies[i].first == builtAssemblies[i - 1].first)
            fault << "body shared; ";
    }
    if (static_cast<size_t>(physics.world->GetBodyCount()) != 4 + builtAssemblies.size()) {
        fault << "body count " << physics.world->GetBodyCount() << " for " << builtAssemblies.size()
              << " built assemblies; ";
    }
    for (const auto& [body, id] : builtAssemblies) {
        const Klot* anchor = anchorOf(body);
        const int at = anchor == nullptr ? -1 : indexOf(anchor);
        if (at < 0 || assemblyOf[static_cast<size_t>(at)] != id) {
            fault << "anchor outside its assembly; ";
        }
    }

    for (const auto& k : store.klots) {
        if (k->pinnedToPreview && (mode != Mode::SnapPreview || k.get() != interaction.grabbed())) {
            fault << "pinned outside a preview; ";
        }
        if (k->hasBody() && k->body->GetType() == b2_staticBody &&
            (mode != Mode::SnapPreview || k->body != interaction.snap().to->body)) {
            fault << "static klot body outside a preview's target; ";
        }
        if (k->dragState == DragState::Lifted && mode != Mode::Drag && mode != Mode::SnapPreview) {
            fault << "lifted while not dragging; ";
        }
    }
    return fault.str();
}

std::string buttonsUpFaults(const KlotStore& store, const MouseInteraction& interaction,
                            const PhysicsWorld& physics) {
    std::string fault;
    if (interaction.holds() || interaction.grabbed() != nullptr ||
        interaction.snap().to != nullptr) {
        fault += "still in an interaction; ";
    }
    if (physics.mouseJoint != nullptr) {
        fault += "a joint still pulls; ";
    }
    for (const auto& k : store.klots) {
        if (k->dragState != DragState::Normal) {
            fault += "a klot still looks lifted or carried; ";
        } else if (k->drawPos != k->pos) {
            fault += "a klot still shown at a preview; ";
        } else if (k->isPinnedToPreview() ||
                   (k->hasBody() && k->body->GetType() != b2_dynamicBody)) {
            fault += "a klot still pinned or frozen; ";
        } else {
            continue;
        }
        break;
    }
    return fault;
}
