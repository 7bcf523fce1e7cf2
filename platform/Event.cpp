/*
 * A flag under a mutex with a condition variable forms the event; waitOnClock builds on it to wait
 * in program-clock time.
 */
#include "platform/Event.h"

#include <algorithm>

#include "platform/Clock.h"

namespace qv::platform {

void Event::set() {
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (manual_) {
        cv_.notify_all();
    } else {
        cv_.notify_one();
    }
}

void Event::reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::isSet() const {
    std::lock_guard lock(mutex_);
    return set_;
}

bool Event::wait(int64_t timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return set_; };
    if (timeoutMs < 0) {
        cv_.wait(lock, ready);
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
        return false;
    }
    // Cleared under the lock that saw it set, so one set() releases one waiter.
    if (!manual_) set_ = false;
    return true;
}

bool waitOnClock(Event& wake, int64_t ms) {
    const Deadline deadline(ms);
    for (;;) {
        const int64_t remaining = deadline.remainingMs();
        if (remaining <= 0) return false;
        // With the fake clock, 500 ms remaining gives a 1 ms real wait, then another look. A
        // negative slice would wait for ever, hence the floor of 0.
        if (wake.wait(std::max<int64_t>(clock().realWaitSliceMs(remaining), 0))) return true;
    }
}

}  // namespace qv::platform
