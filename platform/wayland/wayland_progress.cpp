#include "platform/wayland/wayland_progress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

ProgressFile::ProgressFile() {
    const char* path = std::getenv("KLOTTERIN_PROGRESS");
    if (path != nullptr && *path != '\0') {
        file_ = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    }
}

ProgressFile::~ProgressFile() {
    if (file_ >= 0) {
        close(file_);
    }
}

void ProgressFile::passed() {
    ++passes_;
    resting_ = false;
    write();
}

void ProgressFile::presented(std::chrono::steady_clock::duration took) {
    ++presents_;
    presentMicroseconds_ +=
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    write();
}

void ProgressFile::framed() {
    ++frames_;
    write();
}

void ProgressFile::rest(bool resting) {
    if (resting != resting_) {
        resting_ = resting;
        write();
    }
}

// One write of the whole line at the file's start: a reader sees the old line or the new.
void ProgressFile::write() const {
    if (file_ < 0) {
        return;
    }
    char line[80];
    const int length =
        std::snprintf(line, sizeof line, "%10u %10u %u %10u %15" PRIu64 "\n", passes_, presents_,
                      resting_ ? 1u : 0u, frames_, presentMicroseconds_);
    if (length > 0 && pwrite(file_, line, static_cast<size_t>(length), 0) < 0) {
        // Progress is for watchers only: a full disk costs them, not the program.
    }
}
