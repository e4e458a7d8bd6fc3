#pragma once

// What each signal does to a Linux shell. TERM, INT, HUP, QUIT, PWR and XCPU end the program
// as Esc does, the scene saved: each asks it to end, and none should cost the scene. USR1,
// USR2, ALRM, VTALRM, IO and PIPE mean nothing to it and are ignored (a sender gone before its
// answer is no reason to end), as is XFSZ, so that a write past a file-size limit fails and is
// told like a full disk. The signals of a fault (SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS) keep
// their default: after one nothing in the process can be trusted to write a file.

#include <glib.h>

#include <functional>

class EndingSignals {
public:
    // Installs the handlers; onEnd runs on GLib's main loop for each ending signal.
    explicit EndingSignals(std::function<void()> onEnd);
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;
    ~EndingSignals();

private:
    static gboolean onWake(gint pipe, GIOCondition condition, gpointer self);

    std::function<void()> onEnd_;
    int pipe_[2] = {-1, -1};
    guint watch_ = 0;
};
