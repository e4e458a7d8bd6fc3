#pragma once

// A start of the program that talks to the copy that runs, over its socket
// (single_instance.h).

#include "app/instance_protocol.h"

#include <vector>

// Sends the commands in order, each answer awaited, and stops at the first that was not
// carried out; after quit it waits until the copy has ended, its scene saved. What went
// wrong is said on stderr. The exit status (app/command_line.h).
int sendToRunningCopy(const std::vector<RemoteCommand>& commands);

// A second start tells the copy that runs that it was started; nothing is said of the
// outcome.
void knockOnRunningCopy();
