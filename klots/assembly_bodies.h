#pragma once

// One rigid body per assembly: built where the klots are drawn, released as a set.

#include "klots/klot.h"

class BodySet;
struct PhysicsWorld;

// A new dynamic body at k's drawn position with k as its anchor, shaped for the klots of k's
// assembly that have no body yet.
void buildAssemblyBody(PhysicsWorld& world, Klot* k);
// Puts the bodies of k's assembly into the set for the caller to destroy, and forgets them.
void releaseBodies(Klot* k, BodySet& set);
// Makes the body of k (if any) static or dynamic again, and wakes it.
void setStatic(Klot* k, bool isStatic);
