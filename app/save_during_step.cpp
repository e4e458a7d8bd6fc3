/*
 * endStep and save both try to swap Stepping for their own state, and only one can succeed; that
 * decides who owns the scene.
 */
#include "app/save_during_step.h"

bool SaveDuringStep::endStep() {
    Owner stepping = Owner::Stepping;
    if (owner_.compare_exchange_strong(stepping, Owner::Busy)) {
        return true;
    }
    owner_.wait(Owner::Saving);
    return false;
}

SaveDuringStep::Outcome SaveDuringStep::save(const std::function<ExitSave()>& write) {
    Owner stepping = Owner::Stepping;
    if (!owner_.compare_exchange_strong(stepping, Owner::Saving)) {
        return Outcome::MainThreadBusy;
    }
    // Stored before Saved is published, so a thread that sees taken() reads a finished result.
    saved_ = write();
    const Outcome outcome = saved_.error ? Outcome::Failed : Outcome::Written;
    owner_.store(Owner::Saved);
    owner_.notify_all();
    return outcome;
}
