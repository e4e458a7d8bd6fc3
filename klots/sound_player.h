#pragma once

// Where the klots' click sounds go: the platform plays them.
class SoundPlayer {
public:
    // Plays a sound resource (resources/resource_ids.h) asynchronously; failures are silent.
    virtual void playSound(int resourceId) = 0;

protected:
    ~SoundPlayer() = default;
};
