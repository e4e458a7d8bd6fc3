#include "app/hooked_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using E = PointerEvent;

struct Told {
    E event;
    uint32_t time;
    // Whether a klot is drawn where a press is.
    bool onKlot = false;
};

// One verdict as four letters: t(aken), s(cene's), n(ewest point), m(issed release before it).
std::string letters(const HookedPointer::Verdict& v) {
    return std::string{v.taken ? 't' : '-', v.toScene ? 's' : '-', v.newestPoint ? 'n' : '-',
                       v.releaseMissed ? 'm' : '-'};
}

std::vector<std::string> verdictsOn(HookedPointer& pointer, const std::vector<Told>& events) {
    std::vector<std::string> result;
    for (const Told& told : events) {
        switch (told.event) {
            case E::Move:
                result.push_back(letters(pointer.move(told.time)));
                break;
            case E::LeftDown:
            case E::RightDown:
                result.push_back(
                    letters(pointer.press(told.event, told.time, [&] { return told.onKlot; })));
                break;
            case E::LeftUp:
            case E::RightUp:
                result.push_back(letters(pointer.release(told.event, told.time)));
                break;
        }
    }
    return result;
}

struct Sequence {
    const char* name;
    std::vector<Told> events;
    std::vector<std::string> expected;
};

constexpr bool ON_KLOT = true;

// The orders are those a hook under Wine was told during storms of input.
const Sequence SEQUENCES[] = {
    {"a press on a klot takes its moves and its release off the klot; the other button passes",
     {{E::LeftDown, 100, ON_KLOT},
      {E::Move, 110},
      {E::RightDown, 115},
      {E::RightUp, 118},
      {E::LeftUp, 120},
      {E::Move, 130}},
     {"tsn-", "-sn-", "--n-", "--n-", "tsn-", "--n-"}},
    {"a press away from the klots passes, and so do its moves and release",
     {{E::LeftDown, 100}, {E::Move, 110}, {E::LeftUp, 120}},
     {"--n-", "--n-", "--n-"}},
    {"a move told late never takes the held klot back to an older point",
     {{E::LeftDown, 100, ON_KLOT}, {E::Move, 200}, {E::Move, 150}, {E::Move, 200}, {E::Move, 210}},
     {"tsn-", "-sn-", "----", "-sn-", "-sn-"}},
    {"another copy of a taken press is swallowed and the press's release stays the scene's",
     {{E::LeftDown, 100, ON_KLOT}, {E::Move, 150}, {E::LeftDown, 100}, {E::LeftUp, 200}},
     {"tsn-", "-sn-", "t---", "tsn-"}},
    {"another copy of a taken release is swallowed, not told twice",
     {{E::LeftDown, 100, ON_KLOT}, {E::LeftUp, 120}, {E::LeftUp, 120}, {E::Move, 130}},
     {"tsn-", "tsn-", "t---", "--n-"}},
    {"an older press told late passes and leaves the newer one held",
     {{E::LeftDown, 300, ON_KLOT}, {E::LeftDown, 200}, {E::Move, 305}, {E::LeftUp, 310}},
     {"tsn-", "----", "-sn-", "tsn-"}},
    {"a release told after the next press: the scene is let go at that press, the old one passes",
     {{E::RightDown, 251, ON_KLOT},
      {E::RightDown, 372},
      {E::RightUp, 349},
      {E::Move, 380},
      {E::RightUp, 400}},
     {"tsn-", "--nm", "----", "--n-", "--n-"}},
    {"a press of a held button whose release never came: a release first, then the new hold",
     {{E::LeftDown, 100, ON_KLOT}, {E::LeftDown, 400, ON_KLOT}, {E::LeftUp, 500}},
     {"tsn-", "tsnm", "tsn-"}},
    {"a press and its release within one tick of the clock",
     {{E::LeftDown, 100, ON_KLOT}, {E::LeftUp, 100}, {E::LeftDown, 116, ON_KLOT}},
     {"tsn-", "tsn-", "tsn-"}},
    {"a press that is news to its button but older than the newest point",
     {{E::Move, 200}, {E::LeftDown, 150, ON_KLOT}, {E::Move, 210}, {E::LeftUp, 220}},
     {"--n-", "ts--", "-sn-", "tsn-"}},
    {"the clock wraps after 49.7 days",
     {{E::LeftDown, 0xFFFFFFF0u, ON_KLOT},
      {E::Move, 0x10},
      {E::Move, 0xFFFFFFF8u},
      {E::LeftUp, 0x20}},
     {"tsn-", "-sn-", "----", "tsn-"}},
};

TEST(HookedPointer, DecidesEachEventByItsTimeNotByWhenItIsTold) {
    for (const Sequence& sequence : SEQUENCES) {
        HookedPointer pointer;
        EXPECT_EQ(verdictsOn(pointer, sequence.events), sequence.expected) << sequence.name;
    }
}

TEST(HookedPointer, HoldsOnlyWhileATakenPressIsDown) {
    HookedPointer pointer;
    const auto onKlot = [] { return true; };
    pointer.press(E::RightDown, 10, onKlot);
    EXPECT_TRUE(pointer.holds());
    pointer.release(E::LeftUp, 20);
    EXPECT_TRUE(pointer.holds());
    pointer.release(E::RightUp, 5);
    EXPECT_TRUE(pointer.holds());
    pointer.release(E::RightUp, 30);
    EXPECT_FALSE(pointer.holds());
}

// The device's buttons are read past the hook: a release the hook never saw is found there.
struct LostRelease {
    const char* name;
    std::vector<Told> before;
    HookedPointer::DeviceButton left;
    HookedPointer::DeviceButton right;
    std::vector<E> letGo;
    // What the hook makes of the event told next.
    Told next;
    std::string nextVerdict;
};

constexpr bool DOWN = true;
constexpr bool UP = false;

const LostRelease LOST_RELEASES[] = {
    {"a held press whose release went past the hook is let go at the device's time, and that "
     "release told late is swallowed as a copy",
     {{E::LeftDown, 100, ON_KLOT}, {E::Move, 120}},
     {UP, 150},
     {UP, 0},
     {E::LeftUp},
     {E::LeftUp, 150},
     "t---"},
    {"an up older than the press is the last click's: the press's own report is still to come",
     {{E::LeftDown, 100, ON_KLOT}},
     {UP, 90},
     {UP, 0},
     {},
     {E::LeftUp, 130},
     "tsn-"},
    {"a press the device still has down stays held",
     {{E::RightDown, 100, ON_KLOT}},
     {UP, 0},
     {DOWN, 100},
     {},
     {E::RightUp, 140},
     "tsn-"},
    {"a press the scene did not take is nobody's to let go",
     {{E::LeftDown, 100}},
     {UP, 150},
     {UP, 0},
     {},
     {E::LeftUp, 150},
     "--n-"},
    {"a release the hook saw leaves nothing to let go",
     {{E::LeftDown, 100, ON_KLOT}, {E::LeftUp, 120}},
     {UP, 120},
     {UP, 0},
     {},
     {E::LeftDown, 200, ON_KLOT},
     "tsn-"},
    {"only the held button is let go; the next press holds anew with no release missed",
     {{E::RightDown, 100, ON_KLOT}, {E::LeftDown, 110}},
     {DOWN, 110},
     {UP, 180},
     {E::RightUp},
     {E::RightDown, 300, ON_KLOT},
     "tsn-"},
};

TEST(HookedPointer, LetsGoOfAPressWhoseReleaseOnlyTheDeviceSaw) {
    for (const LostRelease& c : LOST_RELEASES) {
        HookedPointer pointer;
        verdictsOn(pointer, c.before);
        EXPECT_EQ(pointer.releasesNeverSeen(c.left, c.right), c.letGo) << c.name;
        EXPECT_EQ(verdictsOn(pointer, {c.next}), std::vector<std::string>{c.nextVerdict}) << c.name;
    }
}

}  // namespace
