#include "app/shell_choice.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ChoiceCase {
    const char* name;
    ShellFacts facts;
    std::optional<ShellKind> shell;
};

constexpr auto WAYLAND = ShellKind::Wayland;
constexpr auto X11 = ShellKind::X11;

TEST(ShellChoice, WaylandWhereTheCompositorOffersTheLayerShellElseX11) {
    const ChoiceCase cases[] = {
        {"sway", {std::nullopt, true, true}, WAYLAND},
        {"GNOME: no layer shell, XWayland", {std::nullopt, true, false}, X11},
        {"an X session", {std::nullopt, false, false}, X11},
        {"--x11 on sway", {X11, true, true}, X11},
        {"--x11 on an X session", {X11, false, false}, X11},
        {"--wayland on sway", {WAYLAND, true, true}, WAYLAND},
        {"--wayland on GNOME", {WAYLAND, true, false}, std::nullopt},
        {"--wayland on an X session", {WAYLAND, false, false}, std::nullopt},
    };
    for (const ChoiceCase& c : cases) {
        const ShellDecision choice = chooseShell(c.facts);
        EXPECT_EQ(choice.shell, c.shell) << c.name;
        EXPECT_EQ(choice.refusal.empty(), c.shell.has_value()) << c.name;
    }
}

TEST(ShellChoice, OnlyTheTwoFlagsAskForAShell) {
    EXPECT_EQ(requestedShell("--wayland"), WAYLAND);
    EXPECT_EQ(requestedShell("--x11"), X11);
    for (const char* other : {"--X11", "-x11", "--wayland=1", "x11", ""}) {
        EXPECT_EQ(requestedShell(other), std::nullopt) << other;
    }
}

}  // namespace
