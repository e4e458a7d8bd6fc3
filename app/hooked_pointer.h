#pragma once

#include "klots/mouse_interaction.h"

#include <cstdint>
#include <vector>

// What a low-level mouse hook makes of the pointer's events, each decided at once on the
// hook's thread: which presses are the scene's (a klot is drawn where they are), the moves and
// the release that go with them, and which events are old news, by the time stamps the system
// gives them (milliseconds, wrapping), not by the order they are told in.
//
// Under Wine the hook is told some events twice and some hundreds of milliseconds late, after
// newer ones: more than one X client passes the same X events on, each at its own pace. An
// old point taken as the newest drags a held klot back to where the pointer was; an old press
// taken as a new one, or an old release as a newer press's, ends the hook's note of a press
// the scene holds, whose own release then goes past the scene, left holding with every button
// up.
class HookedPointer {
public:
    struct Verdict {
        // Swallowed: the rest of the system never sees the event.
        bool taken = false;
        // The scene is told of the event.
        bool toScene = false;
        // The event's point is the newest yet: the one the scene follows. An older one is
        // where the event happened, but the pointer has moved on since.
        bool newestPoint = false;
        // A press of a button the scene holds: the release in between never came, so the
        // scene is told of one first.
        bool releaseMissed = false;
    };

    // Told to the scene while it holds a press, when its point is the newest.
    Verdict move(uint32_t time);
    // A press that is news is the scene's when `onKlot()` says so, asked only then.
    template <class OnKlot>
    Verdict press(PointerEvent event, uint32_t time, OnKlot onKlot) {
        Button& button = buttonOf(event);
        return isNews(button, true, time) ? newPress(button, time, onKlot())
                                          : oldNews(button, true, time);
    }
    // The release of a press the scene took is the scene's, wherever the pointer is.
    Verdict release(PointerEvent event, uint32_t time);

    // A button as the device last reported it, past every hook: down or up, since when.
    struct DeviceButton {
        bool down = false;
        uint32_t since = 0;
    };
    // The releases the hook was never told of (the pointer went onto a window of higher
    // integrity, the session locked): each button whose taken press is still down here while
    // the device has had it up since the press is let go at the device's time, and the scene is
    // told. A copy of that release told late is old news, swallowed as the first was.
    std::vector<PointerEvent> releasesNeverSeen(DeviceButton left, DeviceButton right);

    bool holds() const { return left_.takenPressDown() || right_.takenPressDown(); }

private:
    // A button's newest event, as the hook saw it.
    struct Button {
        bool seen = false;
        uint32_t time = 0;
        bool down = false;
        // The event was swallowed.
        bool taken = false;

        // A press the scene took, not yet released as far as the hook saw.
        bool takenPressDown() const { return down && taken; }
    };

    Button& buttonOf(PointerEvent event);
    // Older than the button's newest event, or another copy of it, is not news; a press and
    // its release may share a time stamp (Windows' clock ticks every 15.6 ms).
    static bool isNews(const Button& button, bool down, uint32_t time);
    // A copy of the newest event is swallowed as that one was; an older event passes.
    static Verdict oldNews(const Button& button, bool down, uint32_t time);
    Verdict newPress(Button& button, uint32_t time, bool onKlot);
    bool takesNewestPoint(uint32_t time);

    Button left_;
    Button right_;
    bool pointSeen_ = false;
    uint32_t pointTime_ = 0;
};
