/*
 * Checks calendar conversion, the program clock and deadlines against fixed values. The clock
 * tests put a FakeClock behind clock() through ScopedClock, so time moves only when a test
 * advances it.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "tests/support/Wait.h"

#include <thread>

namespace qv::platform {
namespace {

TEST(WallTime, ConvertsBothWays) {
    struct Case {
        int64_t unixMs;
        WallTime t;
    };
    // The last field is the weekday counted from Sunday as 0, so Thursday, 1 January 1970, has 4.
    // The -1 row needs rounding down: it falls in the last millisecond of the day before.
    const Case cases[] = {
        {0, {1970, 1, 1, 0, 0, 0, 0, 4}},
        {951'782'400'000, {2000, 2, 29, 0, 0, 0, 0, 2}},     // leap day of a 400-year
        {1'767'225'599'999, {2025, 12, 31, 23, 59, 59, 999, 3}},
        {-1, {1969, 12, 31, 23, 59, 59, 999, 3}},
        {4'107'542'400'000, {2100, 3, 1, 0, 0, 0, 0, 1}},     // 2100 is no leap year
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unixMs);
        EXPECT_EQ(WallTime::fromUnixMs(c.unixMs), c.t);
        EXPECT_EQ(c.t.toUnixMs(), c.unixMs);
    }
}

TEST(FakeClock, DrivesDeadlineWithoutSleeping) {
    FakeClock fake(5'000);
    ScopedClock use(fake);
    Deadline d(16'000);  // a keep-alive sized time-out
    EXPECT_FALSE(d.expired());
    // One millisecond short of 16,000 still counts as running; the deadline expires exactly when
    // nothing remains.
    fake.advance(15'999);
    EXPECT_FALSE(d.expired());
    EXPECT_EQ(d.remainingMs(), 1);
    fake.advance(1);
    EXPECT_TRUE(d.expired());
    EXPECT_EQ(d.remainingMs(), 0);
}

TEST(FakeClock, ScopedClockRestoresSystemClock) {
    Clock* before = &clock();
    {
        FakeClock fake(42);
        ScopedClock use(fake);
        EXPECT_EQ(clock().monotonicMs(), 42);
    }
    EXPECT_EQ(&clock(), before);
}

TEST(FakeClock, WaitUntilWakesWhenAdvanced) {
    FakeClock fake(0);
    std::thread t([&] { fake.advance(100); });
    EXPECT_TRUE(fake.waitUntil(100, 10'000));
    t.join();
    // The clock stays at 100, so only the second argument can end this wait.
    EXPECT_FALSE(fake.waitUntil(1'000'000, 1));
}

TEST(SystemClock, MonotonicNeverGoesBack) {
    SystemClock c;
    int64_t a = c.monotonicMs();
    int64_t b = c.monotonicMs();
    EXPECT_LE(a, b);
    EXPECT_GT(c.wallUnixMs(), 1'600'000'000'000);
}

}  // namespace
}  // namespace qv::platform
