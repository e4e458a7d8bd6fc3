#include "app/pass_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;
using Action = PassPacer::Step::Action;

constexpr milliseconds PERIOD{10};

// One thing the loop tells the pacer, at a time of the fake clock, and for a call of `next`
// the step it must answer: for a wait the time it waits for, for a pass its world time.
struct Call {
    enum class Kind { Next, Busy, CanTakeFrame } kind;
    milliseconds at{};
    bool needsPass = true;
    Action action = Action::Pass;
    double expected = 0.0;
};

Call next(int at, Action action, double expected = 0.0) {
    return {Call::Kind::Next, milliseconds{at}, true, action, expected};
}
Call rest(int at) {
    return {Call::Kind::Next, milliseconds{at}, false, Action::Rest};
}
Call busy() {
    return {Call::Kind::Busy};
}
Call canTakeFrame() {
    return {Call::Kind::CanTakeFrame};
}

struct PacingCase {
    const char* name;
    std::vector<Call> calls;
    milliseconds period = PERIOD;
};

class PassPacing : public testing::TestWithParam<PacingCase> {};

TEST_P(PassPacing, AnswersEachCallAsTheRulesSay) {
    PassPacer pacer(GetParam().period);
    const std::vector<Call>& calls = GetParam().calls;
    for (size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        SCOPED_TRACE("call " + std::to_string(i));
        if (call.kind == Call::Kind::Busy) {
            pacer.displayBusy();
            continue;
        }
        if (call.kind == Call::Kind::CanTakeFrame) {
            pacer.displayCanTakeFrame();
            continue;
        }
        const PassPacer::Step step = pacer.next(call.needsPass, call.at);
        ASSERT_EQ(step.action, call.action);
        if (step.action == Action::Pass) {
            EXPECT_NEAR(step.worldSeconds, call.expected / 1000.0, 1e-6);
        } else if (step.action == Action::WaitUntil) {
            EXPECT_EQ(step.until, milliseconds{static_cast<int>(call.expected)});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, PassPacing,
    testing::Values(
        // However long the start took, its first pass has no world time, the next ones the
        // time since the one before.
        PacingCase{"start_is_no_world_time",
                   {next(5000, Action::Pass, 0), next(5010, Action::Pass, 10),
                    next(5020, Action::Pass, 10)}},
        // An early call waits for the period's end; an event that wakes it earlier waits on.
        PacingCase{
            "period_between_passes",
            {next(0, Action::Pass), next(3, Action::WaitUntil, 10), next(7, Action::WaitUntil, 10),
             next(10, Action::Pass, 10), next(12, Action::WaitUntil, 20)}},
        // After a pass three periods late the missed passes are not run one after another:
        // the one due runs, then passes are a period apart again.
        PacingCase{"late_pass_does_not_hurry",
                   {next(0, Action::Pass), next(35, Action::Pass, 35), next(36, Action::Pass, 1),
                    next(37, Action::WaitUntil, 45), next(45, Action::Pass, 9)}},
        // A pass a little late keeps the display's cadence.
        PacingCase{"slightly_late_keeps_cadence",
                   {next(0, Action::Pass), next(13, Action::Pass, 13),
                    next(14, Action::WaitUntil, 20), next(20, Action::Pass, 7)}},
        // A rest waits without a timer, and its length is no world time, however long.
        PacingCase{"rest_is_no_world_time",
                   {next(0, Action::Pass), rest(4), rest(900), next(1000, Action::Pass, 0),
                    next(1005, Action::WaitUntil, 1010), next(1010, Action::Pass, 10)}},
        // A display that has not taken the last frame holds the next pass without a timer;
        // the time it held it is the world's.
        PacingCase{"display_holds_passes",
                   {next(0, Action::Pass), busy(), next(4, Action::WaitUntil, 10),
                    next(10, Action::WaitForDisplay), next(16, Action::WaitForDisplay),
                    canTakeFrame(), next(17, Action::Pass, 17), busy(),
                    next(27, Action::WaitForDisplay), canTakeFrame(), next(29, Action::Pass, 12)}},
        // A display held at a rest does not hold the pass after it once it can take one.
        PacingCase{"display_busy_over_a_rest",
                   {next(0, Action::Pass), busy(), rest(3), next(50, Action::WaitForDisplay),
                    canTakeFrame(), next(51, Action::Pass, 1)}},
        // Without a period the display's word alone paces the passes.
        PacingCase{"display_alone_paces_a_zero_period",
                   {next(0, Action::Pass), busy(), next(1, Action::WaitForDisplay), canTakeFrame(),
                    next(16, Action::Pass, 16), busy(), next(20, Action::WaitForDisplay),
                    canTakeFrame(), next(33, Action::Pass, 17)},
                   milliseconds{0}}),
    [](const testing::TestParamInfo<PacingCase>& info) { return info.param.name; });

}  // namespace
