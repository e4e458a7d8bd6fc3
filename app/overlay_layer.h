#pragma once

#include <cstddef>

// Where a compositor's overlay stands while the program's own boxes and dialogs are open, as
// those are ordinary windows: the klots may neither cover them nor take a press meant for
// them.
enum class OverlayStanding {
    // Above every window, the panels and full-screen windows too.
    AboveAll,
    // Below the ordinary windows, on the desktop's background.
    BelowWindows,
    // Where it is, but showing nothing and taking no press.
    Hidden,
};

// `canMoveBelow`: the compositor lets a surface change its layer after it is made.
OverlayStanding overlayStandingFor(size_t openDialogs, bool canMoveBelow);
