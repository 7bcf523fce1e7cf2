#pragma once
// The program's tone sink: a generated sine through the sound device (ALSA's PCM interface).
// The device is opened at the first tone. Without one (a machine without sound, a device in
// use) the sink is silent: each tone then only takes its duration on the program clock, so
// the rhythm of the caller holds, and the missing device is reported once on stderr, never
// per tone. A tone never holds the caller beyond its duration, even on a device that stalls,
// and with a device it returns no earlier than the device's latency (100 ms) before its end,
// so the next tone follows on without a gap and without running ahead.
//
// One thread plays at a time (the alerter's beeper thread).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ToneSink.h"

typedef struct _snd_pcm snd_pcm_t;

namespace qv::platform {

class SoundDeviceToneSink final : public ToneSink {
public:
    static constexpr uint32_t kSampleRate = 48000;

    // device: the ALSA PCM name ("default": the user's sound output).
    explicit SoundDeviceToneSink(std::string device = "default");
    ~SoundDeviceToneSink() override;
    SoundDeviceToneSink(const SoundDeviceToneSink&) = delete;
    SoundDeviceToneSink& operator=(const SoundDeviceToneSink&) = delete;

    void playTone(uint32_t frequencyHz, uint32_t durationMs) override;

    // Whether the device opened (false before the first tone and on a silent sink).
    bool deviceOpen() const { return pcm_ != nullptr; }

private:
    bool open();
    void close();
    // Hands the samples to the device until they are all taken or the time is up; false when
    // the device failed.
    bool write(uint32_t durationMs);

    const std::string device_;
    snd_pcm_t* pcm_ = nullptr;
    bool openTried_ = false;
    std::vector<int16_t> samples_;
};

}  // namespace qv::platform
