/*
 * Plays embedded wave sounds through ALSA on one worker thread, which the first request starts. A
 * request leaves its id in a single slot under the lock and wakes the worker, which takes the id,
 * parses the resource and writes its samples in short pieces. Between pieces the worker looks at
 * the slot and the stop flag again, so a newer request or a stop cuts the sound. The device handle
 * is kept from one sound to the next and closed as the worker ends.
 */
#include "platform/linux/alsa_sound.h"

#include "platform/linux/embedded_resources.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <optional>

// Read from its chunks.
struct Wave {
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    std::span<const uint8_t> samples;
};

namespace {

uint32_t little32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::optional<Wave> parseWave(std::span<const uint8_t> file) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
        std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    Wave wave;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        // A chunk that claims more than the file holds is cut to what is left: in a 100-byte file
        // a chunk at 36 gets at most 100 - 36 - 8 = 56 bytes. The loop's condition keeps this
        // subtraction from wrapping.
        const size_t size = std::min<size_t>(little32(chunk + 4), file.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            wave.channels = chunk[10] | (chunk[11] << 8);
            wave.rate = little32(chunk + 12);
            wave.bits = chunk[22] | (chunk[23] << 8);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            wave.samples = file.subspan(at + 8, size);
        }
        // Chunks start at even offsets, so an odd size has a padding byte after it: 5 bytes at
        // offset 12 put the next chunk at 26.
        at += 8 + size + (size & 1);
    }
    // Zero channels would make playWave divide by a frame size of zero, and its format is fixed at
    // 16 bits.
    if (wave.channels == 0 || wave.bits != 16 || wave.samples.empty()) {
        return std::nullopt;
    }
    return wave;
}

void quietly(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

AlsaSound::~AlsaSound() {
    stop();
}

void AlsaSound::play(int resourceId) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        next_ = resourceId;
    }
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void AlsaSound::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void AlsaSound::run() {
    // A missing device is silence, not a report of ALSA's on the output.
    snd_lib_error_set_handler(quietly);
    for (;;) {
        int id = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || next_ != 0; });
            if (stopping_) {
                break;
            }
            id = next_;
            // Emptied before playing, or interrupted() would take this very request for a newer
            // one and cut it.
            next_ = 0;
        }
        if (const std::optional<Wave> wave = parseWave(embeddedResource(id))) {
            playWave(*wave);
        }
    }
    if (pcm_ != nullptr) {
        snd_pcm_close(pcm_);
    }
}

bool AlsaSound::interrupted() {
    std::lock_guard lock(mutex_);
    return stopping_ || next_ != 0;
}

// No device is silence.
void AlsaSound::playWave(const Wave& wave) {
    if (pcm_ == nullptr && snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        pcm_ = nullptr;
        return;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                           wave.channels, wave.rate, 1, 50000) < 0) {
        return;
    }
    const size_t frameBytes = wave.channels * 2;
    const auto* samples = wave.samples.data();
    auto frames = static_cast<snd_pcm_uframes_t>(wave.samples.size() / frameBytes);
    constexpr snd_pcm_uframes_t CHUNK = 512;
    while (frames > 0) {
        if (interrupted()) {
            snd_pcm_drop(pcm_);
            return;
        }
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, std::min(frames, CHUNK));
        if (written < 0) {
            if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
                return;
            }
            // The pointer moves only after a successful write, so once the stream has recovered
            // the same samples are tried again.
            continue;
        }
        samples += static_cast<size_t>(written) * frameBytes;
        frames -= static_cast<snd_pcm_uframes_t>(written);
    }
    snd_pcm_drain(pcm_);
}
