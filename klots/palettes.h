#pragma once

// The four palettes, by the ids of the commands that choose them.
constexpr int PALETTE_BASIC_COLORS = 1000;
constexpr int PALETTE_AMETHYST = 1001;
constexpr int PALETTE_TOPAZ = 1002;
constexpr int PALETTE_PERIDOT = 1003;
