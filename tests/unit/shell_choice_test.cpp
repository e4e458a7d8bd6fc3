/*
 * Runs a table of session facts through chooseShell and checks the shell picked and whether a
 * refusal comes with it.
 */
#include "app/shell_choice.h"

#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* name;
    // In order: the shell asked for, whether a Wayland compositor runs, whether it offers the
    // layer shell.
    ShellFacts facts;
    // Automatic: none runs.
    ShellChoice shell;
};

constexpr auto AUTOMATIC = ShellChoice::Automatic;
constexpr auto WAYLAND = ShellChoice::Wayland;
constexpr auto X11 = ShellChoice::X11;

TEST(ShellChoice, WaylandWhereTheCompositorOffersTheLayerShellElseX11) {
    const ChoiceCase cases[] = {
        {"sway", {AUTOMATIC, true, true}, WAYLAND},
        {"GNOME: no layer shell, XWayland", {AUTOMATIC, true, false}, X11},
        {"an X session", {AUTOMATIC, false, false}, X11},
        {"--x11 on sway", {X11, true, true}, X11},
        {"--x11 on an X session", {X11, false, false}, X11},
        {"--wayland on sway", {WAYLAND, true, true}, WAYLAND},
        {"--wayland on GNOME", {WAYLAND, true, false}, AUTOMATIC},
        {"--wayland on an X session", {WAYLAND, false, false}, AUTOMATIC},
    };
    for (const ChoiceCase& c : cases) {
        const ShellDecision decision = chooseShell(c.facts);
        EXPECT_EQ(decision.shell, c.shell) << c.name;
        // A refusal is expected exactly when no shell runs: --wayland on GNOME does not fall back
        // to X11 as the automatic choice does.
        EXPECT_EQ(decision.refusal.empty(), c.shell != AUTOMATIC) << c.name;
    }
}

}  // namespace
