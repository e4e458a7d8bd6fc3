#pragma once

// Between the live scene and the save file's data: what a save writes and what a load puts
// into the store.

#include "persist/save_file.h"

#include <cstdint>

class FrameRenderer;
struct KlotStore;
struct PhysicsWorld;

// The store's klots in store order with their links by store number (a neighbour outside the
// store is none), and the switches as they are: gravity the world's, the debug overlay the
// view's.
SceneData sceneDataOf(const KlotStore& store, const PhysicsWorld& physics,
                      const FrameRenderer& view);

// Appends the scene's klots to the store, linked among themselves, and sets the switches the
// scene names.
void applySceneData(const SceneData& scene, KlotStore& store, PhysicsWorld& physics,
                    FrameRenderer& view);

// The scene with every klot moved by (dx, dy), each position kept within 32 bits: save files
// place klots in screen pixels, the store in the frame's.
SceneData movedBy(SceneData scene, int64_t dx, int64_t dy);
