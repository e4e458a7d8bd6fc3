#include "app/pass_pacer.h"

#include <algorithm>

PassPacer::PassPacer(Time period) : period_(period) {}

PassPacer::Step PassPacer::next(bool needsPass, Time now) {
    if (!needsPass) {
        resting_ = true;
        return {Step::Action::Rest};
    }
    if (resting_) {
        // Time spent waiting at rest is no time the world missed.
        resting_ = false;
        previousPass_ = now;
        nextPass_ = now;
    }
    if (now < nextPass_) {
        return {Step::Action::WaitUntil, nextPass_};
    }
    // The display's pace is the world's: the time a pass waited for it counts.
    if (displayBusy_) {
        return {Step::Action::WaitForDisplay};
    }
    // A pass that ran late does not make the next ones hurry.
    nextPass_ = std::max(nextPass_ + period_, now);
    const float seconds = std::chrono::duration<float>(now - previousPass_).count();
    previousPass_ = now;
    return {Step::Action::Pass, {}, seconds};
}

void PassPacer::displayBusy() {
    displayBusy_ = true;
}

void PassPacer::displayCanTakeFrame() {
    displayBusy_ = false;
}
