#pragma once

#include <cstdint>

// The classic runtime rand() recurrence, never seeded, so that a first start spawns the
// same scene on every build. Spawning and the sounds share the one sequence.
class ClassicRandom {
public:
    int32_t next();  // 0 to 32767

private:
    uint32_t state_ = 1;
};
