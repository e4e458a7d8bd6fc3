#include "app/shell_choice.h"

ShellDecision chooseShell(const ShellFacts& facts) {
    const bool waylandPossible = facts.waylandSession && facts.layerShellOffered;
    if (facts.requested == ShellKind::Wayland && !waylandPossible) {
        return {std::nullopt, facts.waylandSession
                                  ? "the Wayland compositor offers no layer shell "
                                    "(zwlr_layer_shell_v1): run with --x11"
                                  : "no Wayland compositor (WAYLAND_DISPLAY is not set)"};
    }
    if (facts.requested) {
        return {facts.requested, {}};
    }
    return {waylandPossible ? ShellKind::Wayland : ShellKind::X11, {}};
}

std::optional<ShellKind> requestedShell(std::string_view argument) {
    if (argument == "--wayland") {
        return ShellKind::Wayland;
    }
    if (argument == "--x11") {
        return ShellKind::X11;
    }
    return std::nullopt;
}
