#pragma once

#include "app/command_line.h"

#include <string_view>

// Which desktop shell a Linux start runs: the Wayland one on a compositor that puts surfaces
// above everything (layer-shell), else the X11 one, which a Wayland session serves through
// XWayland where it has it.
struct ShellFacts {
    // What the command line asked for (--wayland, --x11).
    ShellChoice requested = ShellChoice::Automatic;
    // WAYLAND_DISPLAY names a compositor.
    bool waylandSession = false;
    // That compositor was reached and offers the layer shell.
    bool layerShellOffered = false;
};

struct ShellDecision {
    // Wayland or X11; Automatic when none can run, and refusal then says why.
    ShellChoice shell = ShellChoice::Automatic;
    std::string_view refusal;
};

ShellDecision chooseShell(const ShellFacts& facts);
