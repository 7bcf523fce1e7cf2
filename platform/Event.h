#pragma once
// An event in the Windows sense: auto-reset (one waiter released per set, then cleared)
// or manual-reset (stays set until reset), with waits that time out.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv::platform {

class Event {
public:
    enum class Reset { Automatic, Manual };

    explicit Event(Reset mode = Reset::Automatic, bool initiallySet = false)
        : manual_(mode == Reset::Manual), set_(initiallySet) {}

    void set();
    void reset();
    bool isSet() const;
    // Waits until the event is set or timeoutMs passes; returns true when it was set.
    // A negative time-out waits for ever.
    bool wait(int64_t timeoutMs = -1);

private:
    const bool manual_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
};

// Waits until ms have passed on the program clock (platform::clock(), so a test's fake clock
// drives it) or wake is set; true when it was set (an automatic event is then cleared).
bool waitOnClock(Event& wake, int64_t ms);

}  // namespace qv::platform
