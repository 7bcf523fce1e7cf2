#include "platform/SoundDeviceToneSink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <numbers>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace qv::platform {

namespace {

// What the device may hold ahead of the tone being played: a tone is handed over this much
// before it ends, and the next one follows on without a gap.
constexpr unsigned kDeviceLatencyUs = 100'000;
// Fade in and out, so a tone starts and ends without a click.
constexpr uint32_t kRampMs = 5;
constexpr double kAmplitude = 0.4 * 32767.0;

// The library prints its own complaints on stderr (a missing card, a missing plug-in) on
// every failed open; the sink reports a missing device once, itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceLibraryMessages() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quietAlsa); });
}

// Takes the tone's duration on the program clock.
void pause(uint32_t durationMs) {
    Event never;
    waitOnClock(never, durationMs);
}

}  // namespace

SoundDeviceToneSink::SoundDeviceToneSink(std::string device) : device_(std::move(device)) {}

SoundDeviceToneSink::~SoundDeviceToneSink() { close(); }

void SoundDeviceToneSink::playTone(uint32_t frequencyHz, uint32_t durationMs) {
    if (durationMs == 0) return;
    if (!pcm_ && !openTried_) {
        openTried_ = true;
        open();
    }
    if (!pcm_) {
        pause(durationMs);
        return;
    }
    const uint32_t frames = static_cast<uint32_t>(uint64_t{kSampleRate} * durationMs / 1000);
    const uint32_t ramp = std::min(frames / 2, kSampleRate * kRampMs / 1000);
    samples_.resize(frames);
    const double step = 2.0 * std::numbers::pi * frequencyHz / kSampleRate;
    for (uint32_t i = 0; i < frames; ++i) {
        double gain = 1.0;
        if (i < ramp) gain = static_cast<double>(i) / ramp;
        else if (frames - i <= ramp) gain = static_cast<double>(frames - i) / ramp;
        samples_[i] = static_cast<int16_t>(std::lround(kAmplitude * gain * std::sin(step * i)));
    }
    const Deadline deadline(durationMs);
    if (!write(durationMs)) {
        std::fprintf(stderr, "alarm tones: sound device \"%s\" failed: the alarms are silent from now on\n",
                     device_.c_str());
        close();
        pause(static_cast<uint32_t>(deadline.remainingMs()));
        return;
    }
    // A device that takes a whole tone at once (a large buffer, a plug-in that plays nothing)
    // would have the caller play the next one at once: the tone is held until what the
    // device holds ahead of the next one is all that is left of it.
    const int64_t ahead = deadline.remainingMs() - static_cast<int64_t>(kDeviceLatencyUs / 1000);
    if (ahead > 0) pause(static_cast<uint32_t>(ahead));
}

bool SoundDeviceToneSink::open() {
    silenceLibraryMessages();
    // Not blocking: a device held by another program must not hold the beeper.
    int err = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (err >= 0) {
        err = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1,
                                 kDeviceLatencyUs);
    }
    if (err < 0) {
        close();
        std::fprintf(stderr, "alarm tones: no sound device \"%s\" (%s): the alarms are silent\n", device_.c_str(),
                     snd_strerror(err));
        return false;
    }
    return true;
}

void SoundDeviceToneSink::close() {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
}

bool SoundDeviceToneSink::write(uint32_t durationMs) {
    const Deadline deadline(durationMs);
    size_t offset = 0;
    while (offset < samples_.size()) {
        const snd_pcm_sframes_t n =
            snd_pcm_writei(pcm_, samples_.data() + offset, static_cast<snd_pcm_uframes_t>(samples_.size() - offset));
        if (n >= 0) {
            offset += static_cast<size_t>(n);
            continue;
        }
        if (n == -EAGAIN) {
            // The device is full: wait for room, but never past the tone's end (what is left
            // of a tone a stalled device did not take is dropped).
            const int64_t remaining = deadline.remainingMs();
            if (remaining <= 0) return true;
            snd_pcm_wait(pcm_, static_cast<int>(std::min<int64_t>(clock().realWaitSliceMs(remaining), 50)));
            continue;
        }
        // An underrun after a quiet spell, or a suspended device: prepared again and go on.
        if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
    }
    return true;
}

}  // namespace qv::platform
