#pragma once

#include "physics/pixel_point.h"

struct KlotStore;

// The pointer events the interaction tells apart; the shell translates its system's
// messages into these.
enum class PointerEvent { Move, LeftDown, LeftUp, RightDown, RightUp };

// The whole decision for one pointer event at the event's own point, in screen pixels.
// True when the event is consumed: the rest of the system must never see it.
bool handlePointerEvent(KlotStore& store, PointerEvent event, PixelPoint point);

// Every button let go, as if each one's release came now: what the mouse holds ends, a
// preview joins, and every klot looks as it does at rest.
void releaseEveryButton(KlotStore& store);
