#pragma once

#include "persist/save_location.h"

#include <atomic>
#include <functional>

// The save at exit from another thread, so that the program can end while a pass takes long:
// it may write the scene only while the main thread is inside a world step, where no klot
// changes, and once it has, the scene is that thread's for good.
class SaveDuringStep {
public:
    enum class Outcome { MainThreadBusy, Written, Failed };

    // The main thread's step of the world begins.
    void beginStep() { owner_.store(Owner::Stepping); }
    // The step is over: true when the scene is still the main thread's; false when another
    // thread took it meanwhile, once that thread's save is done.
    bool endStep();
    // Whether another thread has saved the scene: the main thread changes it no more.
    bool taken() const { return owner_ == Owner::Saved; }
    // How that save went; an empty one while none was taken.
    const ExitSave& saved() const { return saved_; }

    // Another thread: runs write when the main thread is inside a step, and keeps the scene
    // from the main thread afterwards; nothing while the main thread is anywhere else.
    Outcome save(const std::function<ExitSave()>& write);

private:
    // The scene is the main thread's (Busy) but while it steps the world (Stepping); once
    // another thread has taken it (Saving), it stays that thread's (Saved).
    enum class Owner { Busy, Stepping, Saving, Saved };
    std::atomic<Owner> owner_{Owner::Busy};
    ExitSave saved_;
};
