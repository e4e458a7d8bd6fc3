#pragma once

#include <unordered_set>
#include <vector>

class b2Body;
struct PhysicsWorld;

// The bodies of one or more assemblies, each once, gathered before their klots forget them
// so that every body is destroyed exactly once. Iterated in the order gathered, which the
// walks make the same on every build.
class BodySet {
public:
    void insert(b2Body* body);
    // Destroys every gathered body through the physics world and empties the set.
    void destroyAll(PhysicsWorld& world);
    const std::vector<b2Body*>& bodies() const { return ordered; }

private:
    std::vector<b2Body*> ordered;
    std::unordered_set<b2Body*> seen;
};
