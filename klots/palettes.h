#pragma once

#include <cstdint>
#include <optional>

struct Klot;
struct KlotStore;

// The four palettes, by the ids of the commands that choose them.
constexpr int PALETTE_BASIC_COLORS = 1000;
constexpr int PALETTE_AMETHYST = 1001;
constexpr int PALETTE_TOPAZ = 1002;
constexpr int PALETTE_PERIDOT = 1003;

// The four colours of Basic Colors as 0x00BBGGRR values, and the white no palette changes.
constexpr uint32_t BASIC_RED = 1779908;
constexpr uint32_t BASIC_YELLOW = 3132917;
constexpr uint32_t BASIC_GREEN = 4888395;
constexpr uint32_t BASIC_BLUE = 11233549;
constexpr uint32_t WHITE = 15922162;

// The klot's colour in the palette: each colour belongs to one slot of the four palettes; a
// colour of no slot stays as it is.
void recolor(Klot* k, int paletteId);
// Recolours every klot.
void applyPalette(KlotStore& store, int paletteId);
// The palette every klot's colour belongs to; none for klots of no palette alone (white, an
// empty store) or of several palettes at once (a file edited by hand).
std::optional<int> paletteInUse(const KlotStore& store);
