#pragma once

// When a shell's loop runs the scene's next pass, and with how much world time. The shell
// pumps: it hands over the scene's wish for a pass and its clock, and carries out the answer
// (wait for the next event, or for it or a time, or run the pass). Times are any steady
// clock's, counted from its own epoch.

#include <chrono>

class PassPacer {
public:
    using Time = std::chrono::nanoseconds;

    struct Step {
        enum class Action {
            // Nothing moves: wait for the next event, with no timer.
            Rest,
            // A pass is due, but the display has not taken the last frame yet: wait for the
            // next event (the display's word among them), with no timer.
            WaitForDisplay,
            // Wait for the next event or `until`, whichever comes first.
            WaitUntil,
            // Run the pass with `worldSeconds`.
            Pass,
        };
        Action action = Action::Rest;
        Time until{};
        float worldSeconds = 0.0f;
    };

    // `period`: the display's refresh period, the shortest time between two passes; zero where
    // the display's word alone paces them. The loop starts as from a rest: what the start left
    // waiting is no time the world missed.
    explicit PassPacer(Time period);

    // What the loop does next, at `now`, whether or not the scene wants a pass.
    Step next(bool needsPass, Time now);

    // A shell whose display asks for frames (a frame callback) says when it has committed one
    // that the display has not taken yet, and when the display can take the next; passes then
    // wait for it. A shell that does neither is paced by the period alone.
    void displayBusy();
    void displayCanTakeFrame();

private:
    Time period_;
    Time previousPass_{};
    Time nextPass_{};
    bool resting_ = true;
    bool displayBusy_ = false;
};
