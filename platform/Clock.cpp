/*
 * Supplies monotonic and wall time through one replaceable global clock, and converts Unix
 * milliseconds to calendar fields and back. Callers go through clock(), which returns the system
 * clock unless setClock() or a ScopedClock has put another in its place. A FakeClock stands still
 * until advance() or setWallUnixMs() moves it, and those calls wake its waiters.
 */
#include "platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qv::platform {

namespace {

// Days from civil date (proleptic Gregorian), after H. Hinnant's well-known algorithm.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1 January 1970 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
    // - 719468 gives day 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

}  // namespace

WallTime WallTime::fromUnixMs(int64_t unixMs) {
    // Rounds down before 1970 too, so msOfDay is never negative: -1 ms is day -1 at 23:59:59.999.
    int64_t days = unixMs >= 0 ? unixMs / 86'400'000 : -((-unixMs + 86'399'999) / 86'400'000);
    int64_t msOfDay = unixMs - days * 86'400'000;
    WallTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(msOfDay / 3'600'000);
    t.minute = static_cast<int>(msOfDay / 60'000 % 60);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    // days % 7 can be as low as -6, and adding 11 keeps the sum positive: day -1 gives 10 % 7 = 3,
    // a Wednesday.
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // day 0 was a Thursday (4)
    return t;
}

// dayOfWeek is not used, and no time zone is applied.
int64_t WallTime::toUnixMs() const {
    int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return days * 86'400'000 + hour * 3'600'000LL + minute * 60'000LL + second * 1000LL + millisecond;
}

int64_t SystemClock::monotonicMs() const {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

int64_t SystemClock::wallUnixMs() const {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

FakeClock::FakeClock(int64_t startMonotonicMs, int64_t startWallUnixMs)
    : mono_(startMonotonicMs), wall_(startWallUnixMs) {}

void FakeClock::advance(int64_t ms) {
    {
        std::lock_guard lock(mutex_);
        mono_ += ms;
        wall_ += ms;
    }
    moved_.notify_all();
}

// Monotonic time stays put, so waiters wake, find their target no nearer and wait on.
void FakeClock::setWallUnixMs(int64_t unixMs) {
    {
        std::lock_guard lock(mutex_);
        wall_ = unixMs;
    }
    moved_.notify_all();
}

// The target is in fake time but the timeout is in real time. Returns true at once if the target
// has already been reached, false if the timeout passes first.
bool FakeClock::waitUntil(int64_t monotonicTargetMs, int64_t realTimeoutMs) const {
    std::unique_lock lock(mutex_);
    return moved_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                           [&] { return mono_.load() >= monotonicTargetMs; });
}

Clock& clock() { return *g_clock.load(); }

// Null brings back the system clock. The pointer is not owned, so the clock must outlive its use
// here.
void setClock(Clock* c) { g_clock.store(c ? c : &g_systemClock); }

// The previous clock is saved before the switch, so nested scopes must end in reverse order.
ScopedClock::ScopedClock(Clock& c) : previous_(&clock()) { setClock(&c); }
ScopedClock::~ScopedClock() { setClock(previous_); }

void Clock::sleepMs(int64_t ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void FakeClock::sleepMs(int64_t ms) const {
    constexpr int64_t kRealTimeoutMs = 30'000;
    // The result is dropped: the call returns after 30 real seconds even if nobody advances the
    // clock.
    waitUntil(monotonicMs() + ms, kRealTimeoutMs);
}

}  // namespace qv::platform
