/*
 * Derives the standing from its two arguments alone, with no memory of earlier calls.
 */
#include "app/overlay_layer.h"

OverlayStanding overlayStandingFor(size_t openDialogs, bool canMoveBelow) {
    if (openDialogs == 0) {
        return OverlayStanding::AboveAll;
    }
    return canMoveBelow ? OverlayStanding::BelowWindows : OverlayStanding::Hidden;
}
