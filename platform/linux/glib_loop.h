#pragma once

// What a Linux shell's pump does in the toolkit's main loop, which waits on every source at
// once (the display's connection, D-Bus, signals, the sockets).

#include "app/pass_pacer.h"

class Scene;

// The steady clock, as the pacer counts it.
PassPacer::Time steadyNow();
// Blocks until an event or the time (steadyNow's) is up.
void waitForEventOrUntil(PassPacer::Time when);
// Handles every event already there, until the scene quits.
void dispatchPending(const Scene& scene);
