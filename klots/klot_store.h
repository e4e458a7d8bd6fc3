#pragma once

#include "klots/classic_random.h"
#include "klots/klot.h"
#include "klots/link_walks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct PhysicsWorld;
class SoundPlayer;

enum class InteractionMode : int32_t { Idle = 0, Drag = 1, SnapPreview = 2, Carry = 3 };

// Where `other` lies as a snap target of k (Below or Above), if it is one.
std::optional<Side> snapSideTo(const Klot* k, const Klot* other);

// Owns every klot, in creation order, which is the order of every scan (update, hit test,
// snap search, palette switch, drawing, save file), and holds the mouse interaction state.
// The klots' bodies live in `world`; spawning and the sounds share `random`.
struct KlotStore {
    PhysicsWorld& world;
    SoundPlayer& sounds;
    ClassicRandom random;
    std::vector<std::unique_ptr<Klot>> klots;

    // Where the last successful snap test found its target.
    Side snapSide = Side::Below;
    Klot* snapFrom = nullptr;
    Klot* snapTo = nullptr;
    // The anchor of the assembly held by the mouse.
    Klot* dragged = nullptr;
    InteractionMode mode = InteractionMode::Idle;
    int32_t driftX = 0;
    int32_t driftY = 0;
    // A carry's press: its release is swallowed even after the mode has moved on.
    bool swallowRightUp = false;
    // Which buttons the events so far leave pressed; a system may lose a button's release.
    bool leftPressed = false;
    bool rightPressed = false;
    PixelPoint lastCursor;

    KlotStore(PhysicsWorld& world, SoundPlayer& sounds) : world(world), sounds(sounds) {}
    KlotStore(const KlotStore&) = delete;
    KlotStore& operator=(const KlotStore&) = delete;

    Klot* add(std::unique_ptr<Klot> klot);
    // Destroys every body and klot and ends any drag, preview or carry; the release of a
    // carry's button still to come is swallowed all the same.
    void clear();
    // Ends any drag, preview (without joining) or carry, as a release of the button would
    // outside a preview, and shows every klot where it is.
    void endInteraction();
    // Destroys every body, so that the world can be built anew; the next update builds them
    // again where the klots are.
    void releaseAllBodies();
    // Per frame: copies body positions into klots and builds missing bodies.
    void update();
    Klot* klotAt(int32_t x, int32_t y) const;
    // Same scan as update, but only builds bodies, laid out from each klot's pos first.
    void createMissingBodies();

    // Snapping and splitting (snapping.cpp).
    Klot* findSnapTarget(Klot* k, const KlotSet& draggedAssembly);
    void collectSnapCandidates(Klot* start, Klot* target);
    // Searches a snap target for the dragged assembly and shows the assembly snapped to it.
    Klot* findSnap(Klot* start);
    void attach(Klot* k);
    void detachBelow(Klot* k);
    void detachAbove(Klot* k);
    void onMouseMove(int32_t dx, int32_t dy);

    // Mouse interaction (mouse_interaction.cpp).
    void beginDrag(Klot* anchor);
    void beginCarry(Klot* anchor);
    void setMode(InteractionMode m);

    // Palettes (palettes.cpp): recolours every klot.
    void applyPalette(int paletteId);

    // Spawning and sounds (spawning.cpp).
    void spawn();
    void playAttachSound();
    void playDetachSound();
};
