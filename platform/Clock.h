#pragma once
// One injectable source of time for the whole program. Monotonic milliseconds are 64-bit;
// 32-bit views exist only where a value is exposed as such. Tests install a FakeClock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qv::platform {

// Calendar time with milliseconds, in UTC.
struct WallTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;  // 0 = Sunday; 1 January 1970 was a Thursday

    static WallTime fromUnixMs(int64_t unixMs);
    int64_t toUnixMs() const;
    bool operator==(const WallTime&) const = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes backwards.
    virtual int64_t monotonicMs() const = 0;
    // Milliseconds since 1970-01-01 UTC according to the computer clock.
    virtual int64_t wallUnixMs() const = 0;

    WallTime wallTime() const { return WallTime::fromUnixMs(wallUnixMs()); }
    // The 32-bit tick count some messages carry; wraps after about 49.7 days.
    uint32_t tickCount32() const { return static_cast<uint32_t>(monotonicMs()); }
    // Waits ms of this clock's time (a fake clock: until a test advanced it that far).
    virtual void sleepMs(int64_t ms) const;
    // How long one real wait may last while a thread waits for ms of this clock: all of it
    // on the system clock; a fake clock moves only when a test moves it, so a waiter looks
    // again after a moment.
    virtual int64_t realWaitSliceMs(int64_t ms) const { return ms; }
};

class SystemClock final : public Clock {
public:
    int64_t monotonicMs() const override;
    int64_t wallUnixMs() const override;
};

// A clock that moves only when told. Thread-safe: threads under test read it while the
// test advances it. waitUntil lets a thread under test sleep on the fake time.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t startMonotonicMs = 1'000, int64_t startWallUnixMs = 1'767'225'600'000);
    int64_t monotonicMs() const override { return mono_.load(); }
    int64_t wallUnixMs() const override { return wall_.load(); }
    int64_t realWaitSliceMs(int64_t ms) const override { return ms < 1 ? ms : 1; }

    void advance(int64_t ms);
    void setWallUnixMs(int64_t unixMs);
    // Blocks until the fake monotonic time reaches t or the real time-out elapses;
    // returns whether the fake time was reached.
    bool waitUntil(int64_t monotonicTargetMs, int64_t realTimeoutMs) const;
    // Until the fake time moved ms on, or a generous real time-out passed.
    void sleepMs(int64_t ms) const override;

private:
    std::atomic<int64_t> mono_;
    std::atomic<int64_t> wall_;
    mutable std::mutex mutex_;
    mutable std::condition_variable moved_;
};

// The clock the program reads. Defaults to a SystemClock; tests swap in a FakeClock
// (ScopedClock restores the previous one). The pointer is not owned.
Clock& clock();
void setClock(Clock* c);  // nullptr restores the system clock

class ScopedClock {
public:
    explicit ScopedClock(Clock& c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

// A time-out measured on the program clock, so a fake clock drives it without sleeping.
class Deadline {
public:
    explicit Deadline(int64_t timeoutMs) : end_(clock().monotonicMs() + timeoutMs) {}
    bool expired() const { return clock().monotonicMs() >= end_; }
    int64_t remainingMs() const {
        int64_t r = end_ - clock().monotonicMs();
        return r > 0 ? r : 0;
    }

private:
    int64_t end_;
};

}  // namespace qv::platform
