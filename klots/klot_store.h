#pragma once

#include "klots/klot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum InteractionMode : int32_t { Idle = 0, Drag = 1, SnapPreview = 2, Carry = 3 };

// Owns every klot, in creation order, which is the order of every scan (update, hit test,
// snap search, palette switch, drawing, save file), and holds the mouse interaction state.
struct KlotStore {
    std::vector<std::unique_ptr<Klot>> klots;
    // Where the last successful snap test found its target: 0 below, 1 above.
    uint8_t snapSide = 0;
    Klot* snapFrom = nullptr;
    Klot* snapTo = nullptr;
    // The anchor of the assembly held by the mouse.
    Klot* dragged = nullptr;
    InteractionMode mode = Idle;
    int32_t driftX = 0;
    int32_t driftY = 0;

    Klot* add(std::unique_ptr<Klot> klot);
    // Destroys every body and klot and ends any drag, preview or carry.
    void clear();
    // Per frame: copies body positions into klots and builds missing bodies.
    void update();
    Klot* klotAt(int32_t x, int32_t y) const;
    // Same scan as update, but only builds bodies, laid out from each klot's pos first.
    void createMissingBodies();

    // Snapping (snapping.cpp).
    Klot* findSnapTarget(Klot* k);
    void onMouseMove(int32_t x, int32_t y, int32_t dx, int32_t dy);

    // Mouse interaction (mouse_interaction.cpp).
    void beginDrag(Klot* anchor, int32_t x, int32_t y);
    void beginCarry(Klot* anchor, int32_t x, int32_t y);
    void setMode(InteractionMode m);

    // Palettes (palettes.cpp): recolours every klot, then renders and presents.
    void applyPalette(int paletteId);

    // Spawning and sounds (spawning.cpp).
    void spawn();
    void playAttachSound();
    void playDetachSound();

    // Rendering (frame_composition.cpp).
    void draw() const;

    // Save file (save_file.cpp). load returns false only when the file cannot be opened;
    // save returns true only when the whole file was written and is in place.
    bool save(const std::wstring& path);
    bool load(const std::wstring& path);
};

extern KlotStore store;
