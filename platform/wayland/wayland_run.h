#pragma once

#include "app/shell_choice.h"

// What the start knows of the session for the shell choice: the command line's request, and
// whether a Wayland compositor is there and offers the layer shell (asked over a short
// connection of its own, only where the answer matters).
ShellFacts gatherShellFacts(int argc, char** argv);

// klotterin on a Wayland compositor with the layer shell, to its end; the exit code.
int runWaylandShell(int argc, char** argv);
