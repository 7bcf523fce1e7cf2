#pragma once
// Where the program's audible alarm tones go: one tone of a frequency for a duration at a
// time. A call returns when the tone has been handed over and at the latest after its
// duration, so a caller playing tones one after another keeps their rhythm.

#include <cstdint>

namespace qv::platform {

class ToneSink {
public:
    virtual ~ToneSink() = default;
    virtual void playTone(uint32_t frequencyHz, uint32_t durationMs) = 0;
};

}  // namespace qv::platform
