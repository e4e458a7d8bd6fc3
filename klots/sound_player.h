#pragma once

#include "resources/resource_ids.h"

#include <array>

// The four clicks of a join and the four of a split, one drawn at random each time.
constexpr std::array<int, 4> ATTACH_SOUNDS = {ATTACH_SOUND_1, ATTACH_SOUND_2, ATTACH_SOUND_3,
                                              ATTACH_SOUND_4};
constexpr std::array<int, 4> DETACH_SOUNDS = {DETACH_SOUND_1, DETACH_SOUND_2, DETACH_SOUND_3,
                                              DETACH_SOUND_4};

// Where the klots' click sounds go: the platform plays them.
class SoundPlayer {
public:
    // Plays a sound resource (resources/resource_ids.h) asynchronously; failures are silent.
    virtual void playSound(int resourceId) = 0;

protected:
    ~SoundPlayer() = default;
};
