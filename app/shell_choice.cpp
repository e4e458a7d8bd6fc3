/*
 * Settles the shell from the request and the session's facts; only an explicit Wayland request can
 * be refused.
 */
#include "app/shell_choice.h"

ShellDecision chooseShell(const ShellFacts& facts) {
    const bool waylandPossible = facts.waylandSession && facts.layerShellOffered;
    switch (facts.requested) {
        case ShellChoice::Wayland:
            if (waylandPossible) {
                return {ShellChoice::Wayland, {}};
            }
            // No fallback to X11 here: Automatic marks the refusal, whose text depends on which
            // fact failed.
            return {ShellChoice::Automatic,
                    facts.waylandSession ? "the Wayland compositor offers no layer shell "
                                           "(zwlr_layer_shell_v1): run with --x11"
                                         : "no Wayland compositor (WAYLAND_DISPLAY is not set)"};
        case ShellChoice::X11:
            return {ShellChoice::X11, {}};
        case ShellChoice::Automatic:
            break;
    }
    // A Wayland session without layer shell gets X11 here, with no refusal.
    return {waylandPossible ? ShellChoice::Wayland : ShellChoice::X11, {}};
}
