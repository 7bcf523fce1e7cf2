#pragma once
// Waiting in tests without fixed sleeps: poll a condition until it holds or a generous
// real-time deadline passes.

#include <chrono>
#include <functional>

#include "platform/Clock.h"

namespace qv::test {

using platform::FakeClock;
using platform::ScopedClock;

// Returns true as soon as cond() holds; false when timeoutMs of real time passed first.
bool waitUntil(const std::function<bool()>& cond, int64_t timeoutMs = 10'000);

// Advances the fake clock in steps until cond() holds (giving other threads a moment of
// real time between steps) or the fake time limit passes. Threads under test may be slow to
// be scheduled on a loaded machine, so give the fake limit ample room beyond what the code
// needs: a small limit turns scheduling delays into failures.
bool advanceUntil(FakeClock& clock, const std::function<bool()>& cond, int64_t stepMs,
                  int64_t fakeLimitMs, int64_t realTimeoutMs = 10'000);

}  // namespace qv::test
