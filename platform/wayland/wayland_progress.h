#pragma once

#include <chrono>
#include <cstdint>

// The program's progress for whoever watches it (tests, benchmarks): a file named by
// KLOTTERIN_PROGRESS, rewritten in place as one line of fixed width — passes, presents,
// whether the loop rests waiting for input, frames the compositor drew, the presents' time in
// microseconds. Nothing is written without the variable.
class ProgressFile {
public:
    ProgressFile();
    ~ProgressFile();
    ProgressFile(const ProgressFile&) = delete;
    ProgressFile& operator=(const ProgressFile&) = delete;

    void passed();
    void presented(std::chrono::steady_clock::duration took);
    void framed();
    void rest(bool resting);

private:
    void write() const;

    int file_ = -1;
    uint32_t passes_ = 0;
    uint32_t presents_ = 0;
    bool resting_ = false;
    uint32_t frames_ = 0;
    uint64_t presentMicroseconds_ = 0;
};
