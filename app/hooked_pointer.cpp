#include "app/hooked_pointer.h"

namespace {

// The signed distance from `since` to `time` on a clock that wraps after 49.7 days.
int32_t elapsed(uint32_t since, uint32_t time) {
    return static_cast<int32_t>(time - since);
}

}  // namespace

HookedPointer::Verdict HookedPointer::move(uint32_t time) {
    Verdict verdict;
    verdict.newestPoint = takesNewestPoint(time);
    verdict.toScene = verdict.newestPoint && holds();
    return verdict;
}

HookedPointer::Verdict HookedPointer::release(PointerEvent event, uint32_t time) {
    Button& button = buttonOf(event);
    if (!isNews(button, false, time)) {
        return oldNews(button, false, time);
    }
    Verdict verdict;
    verdict.taken = verdict.toScene = button.takenPressDown();
    verdict.newestPoint = takesNewestPoint(time);
    button = {true, time, false, verdict.taken};
    return verdict;
}

std::vector<PointerEvent> HookedPointer::releasesNeverSeen(DeviceButton left, DeviceButton right) {
    std::vector<PointerEvent> lost;
    const auto letGo = [&](Button& button, DeviceButton device, PointerEvent release) {
        if (button.takenPressDown() && !device.down && elapsed(button.time, device.since) >= 0) {
            button = {true, device.since, false, true};
            lost.push_back(release);
        }
    };
    letGo(left_, left, PointerEvent::LeftUp);
    letGo(right_, right, PointerEvent::RightUp);
    return lost;
}

HookedPointer::Button& HookedPointer::buttonOf(PointerEvent event) {
    return event == PointerEvent::LeftDown || event == PointerEvent::LeftUp ? left_ : right_;
}

bool HookedPointer::isNews(const Button& button, bool down, uint32_t time) {
    if (!button.seen) {
        return true;
    }
    const int32_t after = elapsed(button.time, time);
    return after > 0 || (after == 0 && down != button.down);
}

HookedPointer::Verdict HookedPointer::oldNews(const Button& button, bool down, uint32_t time) {
    Verdict verdict;
    verdict.taken = button.taken && button.down == down && button.time == time;
    return verdict;
}

HookedPointer::Verdict HookedPointer::newPress(Button& button, uint32_t time, bool onKlot) {
    Verdict verdict;
    verdict.releaseMissed = button.takenPressDown();
    verdict.taken = verdict.toScene = onKlot;
    verdict.newestPoint = takesNewestPoint(time);
    button = {true, time, true, onKlot};
    return verdict;
}

bool HookedPointer::takesNewestPoint(uint32_t time) {
    if (pointSeen_ && elapsed(pointTime_, time) < 0) {
        return false;
    }
    pointSeen_ = true;
    pointTime_ = time;
    return true;
}
