/*
 * Maps klot colours between palettes through one table, where a row is a slot and a column a
 * palette. Recolouring finds the row and swaps the column; detecting the palette in use goes from
 * colour to column to id.
 */
#include "klots/palettes.h"
#include "klots/klot_store.h"

#include <array>

namespace {

// One row per colour slot; columns Basic Colors, Amethyst, Topaz, Peridot.
constexpr std::array<std::array<uint32_t, 4>, 4> PALETTES = {{
    {BASIC_RED, 15985150, 14935486, 10222535},
    {BASIC_YELLOW, 13215470, 14143094, 5626257},
    {BASIC_GREEN, 9925334, 14334524, 3256934},
    {BASIC_BLUE, 8346282, 12420397, 1868609},
}};

size_t paletteColumn(int paletteId) {
    switch (paletteId) {
        case PALETTE_AMETHYST:
            return 1;
        case PALETTE_TOPAZ:
            return 2;
        case PALETTE_PERIDOT:
            return 3;
        default:
            return 0;
    }
}

// Indexed by table column, the inverse of paletteColumn; the two orders must change together.
constexpr std::array<int, 4> PALETTE_IDS = {PALETTE_BASIC_COLORS, PALETTE_AMETHYST, PALETTE_TOPAZ,
                                            PALETTE_PERIDOT};

std::optional<size_t> columnOf(uint32_t color) {
    for (const auto& slot : PALETTES) {
        for (size_t column = 0; column < slot.size(); ++column) {
            if (slot[column] == color) {
                return column;
            }
        }
    }
    return std::nullopt;
}

}  // namespace

// Searches every column, so the klot's present palette need not be known: 9925334 sits in the
// third row, so PALETTE_TOPAZ turns it into 14334524.
void recolor(Klot* k, int paletteId) {
    for (const auto& slot : PALETTES) {
        for (uint32_t value : slot) {
            if (value == k->color) {
                k->color = slot[paletteColumn(paletteId)];
                return;
            }
        }
    }
}

void applyPalette(KlotStore& store, int paletteId) {
    for (const auto& k : store.klots) {
        recolor(k.get(), paletteId);
    }
}

std::optional<int> paletteInUse(const KlotStore& store) {
    std::optional<size_t> found;
    for (const auto& k : store.klots) {
        const std::optional<size_t> column = columnOf(k->color);
        if (column && found && *column != *found) {
            return std::nullopt;
        }
        // A colour outside the table keeps the column found so far, so a white klot among Topaz
        // ones leaves the answer Topaz.
        found = column ? column : found;
    }
    return found ? std::optional(PALETTE_IDS[*found]) : std::nullopt;
}
