#pragma once

#include "app/shell_choice.h"

// What the start knows of the session for the shell choice: the command line's request, and
// whether a Wayland compositor is there and offers the layer shell (asked over a short
// connection of its own, only where the answer matters).
ShellFacts gatherShellFacts(ShellChoice requested);
