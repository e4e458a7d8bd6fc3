#pragma once

#include <optional>

struct KlotStore;

// The four palettes, by the ids of the commands that choose them.
constexpr int PALETTE_BASIC_COLORS = 1000;
constexpr int PALETTE_AMETHYST = 1001;
constexpr int PALETTE_TOPAZ = 1002;
constexpr int PALETTE_PERIDOT = 1003;

// The palette every klot's colour belongs to; none for klots of no palette alone (white, an
// empty store) or of several palettes at once (a file edited by hand).
std::optional<int> paletteInUse(const KlotStore& store);
