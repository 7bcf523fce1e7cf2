#pragma once
// How a stand-in program waits for its end: SIGINT and SIGTERM are blocked before its threads
// start (they inherit the mask) and main takes them between looks at its own state.

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace qv::standin {

class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    }
    // True when a stop signal came within 100 ms.
    bool arrivedWithinTick() const {
        const timespec tick{0, 100'000'000};
        return sigtimedwait(&set_, nullptr, &tick) > 0;
    }

private:
    sigset_t set_;
};

}  // namespace qv::standin
