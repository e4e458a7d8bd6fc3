#pragma once

// The click sounds on a thread of their own, through ALSA.

#include <condition_variable>
#include <mutex>
#include <thread>

struct _snd_pcm;
// A PCM wave file's format and samples.
struct Wave;

// One sound at a time, as PlaySound plays them: a new one cuts the one still playing. The
// device is opened on the thread, so a slow or missing one never holds up a pass.
class AlsaSound {
public:
    AlsaSound() = default;
    AlsaSound(const AlsaSound&) = delete;
    AlsaSound& operator=(const AlsaSound&) = delete;
    ~AlsaSound();

    // Any thread. An id that names no sound plays nothing.
    void play(int resourceId);
    // The thread ended; sounds asked for later are not played.
    void stop();

private:
    void run();
    bool interrupted();
    void playWave(const Wave& wave);

    // The lock guards next_ and stopping_; pcm_ is the sound thread's alone.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread worker_;
    int next_ = 0;
    bool stopping_ = false;
    _snd_pcm* pcm_ = nullptr;
};
