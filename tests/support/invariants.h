#pragma once

// What must hold between any two events, whatever came before: shared by the random
// interaction test and the fuzz target.

#include <string>

struct KlotStore;
class MouseInteraction;
struct PhysicsWorld;

// Links symmetric, never to the klot itself, and nothing pointing outside the store or the
// world; each assembly on at most one body, whose user data is one of its klots; the
// interaction's state agreeing with itself. Empty when all of that holds, otherwise each
// broken invariant followed by "; ".
std::string invariantFaults(const KlotStore& store, const MouseInteraction& interaction,
                            const PhysicsWorld& physics);

// What every button up must leave, whatever came before: no interaction, no drag joint, and
// every klot looking as it rests, drawn where it is, pinned to no preview, on a dynamic body.
// Empty when all of that holds, otherwise the first fault found.
std::string buttonsUpFaults(const KlotStore& store, const MouseInteraction& interaction,
                            const PhysicsWorld& physics);
