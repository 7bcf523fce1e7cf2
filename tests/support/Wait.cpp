/*
 * Polls a condition with a one-millisecond sleep between looks and a steady-clock deadline; the
 * second function also moves the fake clock one step per round, up to a fake limit.
 */
#include "tests/support/Wait.h"

#include <thread>

namespace qv::test {

bool waitUntil(const std::function<bool()>& cond, int64_t timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        // One last look at the deadline: cond() may have turned true since the loop tested it.
        if (std::chrono::steady_clock::now() >= end) return cond();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool advanceUntil(FakeClock& clock, const std::function<bool()>& cond, int64_t stepMs,
                  int64_t fakeLimitMs, int64_t realTimeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    int64_t advanced = 0;
    while (!cond()) {
        if (advanced >= fakeLimitMs || std::chrono::steady_clock::now() >= end) return cond();
        clock.advance(stepMs);
        advanced += stepMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qv::test
