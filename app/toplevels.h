#pragma once

#include <cstddef>
#include <optional>
#include <vector>

// A window as a Wayland compositor's foreign-toplevel list tells it: its state and the
// outputs it shows on (indices into the shell's outputs).
struct ToplevelFacts {
    bool activated = false;
    bool fullScreen = false;
    std::vector<size_t> outputs;
};

// The output whose surface stands aside: that of the activated full-screen window (the first
// of its outputs); none while the activated window is not full screen. A full-screen window
// that is not activated (the user works on another output) leaves its output played on.
std::optional<size_t> fullScreenOutputOf(const std::vector<ToplevelFacts>& toplevels);
