#pragma once

// One copy per user: a lock held for the life of the process, false when another copy holds
// it. A second start knocks on a socket beside it before it ends, and the copy that listens
// there says that it runs.

class Platform;

bool takeInstanceLock();
void knockOnRunningCopy();
void listenForKnocks(Platform& platform);
