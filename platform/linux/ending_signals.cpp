#include "platform/linux/ending_signals.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr int ENDING[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPWR, SIGXCPU};
constexpr int IGNORED[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGIO, SIGPIPE, SIGXFSZ};

// A signal handler gets no user data: the pipe that wakes the main loop is the one thing it
// reaches.
int wakeWrite = -1;

void onEndingSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
    errno = saved;
}

// A handler, not SIG_IGN: a program started from here gets the default again.
void onIgnoredSignal(int) {}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

EndingSignals::EndingSignals(std::function<void()> onEnd) : onEnd_(std::move(onEnd)) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipe_[0] = pipe_[1] = -1;
        return;
    }
    wakeWrite = pipe_[1];
    watch_ = g_unix_fd_add(pipe_[0], G_IO_IN, onWake, this);
    for (const int signal : ENDING) {
        install(signal, onEndingSignal);
    }
    for (const int signal : IGNORED) {
        install(signal, onIgnoredSignal);
    }
}

// The handlers and the pipe stay to the end of the process: a handler may still write to it,
// and its number must not come to name another file. A signal from now on wakes nothing.
EndingSignals::~EndingSignals() {
    if (watch_ != 0) {
        g_source_remove(watch_);
    }
}

gboolean EndingSignals::onWake(gint pipe, GIOCondition, gpointer self) {
    char bytes[64];
    while (read(pipe, bytes, sizeof(bytes)) > 0) {
    }
    static_cast<EndingSignals*>(self)->onEnd_();
    return G_SOURCE_CONTINUE;
}
