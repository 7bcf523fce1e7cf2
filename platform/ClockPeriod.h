#pragma once
// A period on the program clock for a window timer that polls: due() is true once each
// period; a missed period is not made up (as with a window timer), and the next one starts
// from now. Tests drive it with the fake clock.

#include <cstdint>

#include "platform/Clock.h"

namespace qv::platform {

class ClockPeriod {
public:
    explicit ClockPeriod(int64_t periodMs) : periodMs_(periodMs) {}

    // Starts the period now.
    void arm() { next_ = clock().monotonicMs() + periodMs_; }
    // Whether the period has come; the first call arms it.
    bool due() {
        const int64_t now = clock().monotonicMs();
        if (next_ < 0) next_ = now + periodMs_;
        if (now < next_) return false;
        next_ += periodMs_;
        if (next_ <= now) next_ = now + periodMs_;
        return true;
    }

private:
    int64_t periodMs_;
    int64_t next_ = -1;
};

}  // namespace qv::platform
