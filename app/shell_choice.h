#pragma once

#include <optional>
#include <string_view>

// Which desktop shell a Linux start runs: the Wayland one on a compositor that puts surfaces
// above everything (layer-shell), else the X11 one, which a Wayland session serves through
// XWayland where it has it.
enum class ShellKind { Wayland, X11 };

struct ShellFacts {
    // What the command line asked for (--wayland, --x11), if anything.
    std::optional<ShellKind> requested;
    // WAYLAND_DISPLAY names a compositor.
    bool waylandSession = false;
    // That compositor was reached and offers the layer shell.
    bool layerShellOffered = false;
};

struct ShellDecision {
    std::optional<ShellKind> shell;
    // Why none can run, when shell is empty.
    std::string_view refusal;
};

ShellDecision chooseShell(const ShellFacts& facts);

// The shell a command-line argument asks for; nothing for any other argument.
std::optional<ShellKind> requestedShell(std::string_view argument);
