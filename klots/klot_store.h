#pragma once

#include "klots/classic_random.h"
#include "klots/klot.h"

#include <memory>
#include <vector>

struct PhysicsWorld;
class SoundPlayer;

// Owns every klot, in creation order, which is the order of every scan (update, hit test,
// snap search, palette switch, drawing, save file). The klots' bodies live in `world`;
// spawning and the sounds share `random`.
struct KlotStore {
    PhysicsWorld& world;
    SoundPlayer& sounds;
    ClassicRandom random;
    std::vector<std::unique_ptr<Klot>> klots;

    KlotStore(PhysicsWorld& world, SoundPlayer& sounds) : world(world), sounds(sounds) {}
    KlotStore(const KlotStore&) = delete;
    KlotStore& operator=(const KlotStore&) = delete;

    Klot* add(std::unique_ptr<Klot> klot);
    // Destroys every body and klot. Whatever holds klots (the mouse interaction) lets go of
    // them first.
    void clear();
    // Destroys every body, so that the world can be built anew; the next update builds them
    // again where the klots are.
    void releaseAllBodies();
    // Per frame: copies body positions into klots and builds missing bodies.
    void update();
    // Same scan as update, but only builds bodies, laid out from each klot's pos first.
    void createMissingBodies();
    Klot* klotAt(int32_t x, int32_t y) const;

    // One of the four click sounds of a join or a split, drawn from `random`.
    void playAttachSound();
    void playDetachSound();
};
