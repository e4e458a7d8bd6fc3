#pragma once

#include <cstdint>

// The classic runtime rand() recurrence, never seeded, so that a first start spawns the
// same scene on every build. Spawning and the sounds share the one sequence.
int32_t nextRandom();  // 0 to 32767
// Back to the state of a fresh process.
void resetRandom();
