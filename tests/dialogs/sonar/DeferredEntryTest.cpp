/*
 * Drives the delayed entry of clicked values on a fake clock. A click restarts a quiet period, a
 * tick enters a waiting value once more than 1000 ms have passed, and an entry restarts the period
 * too. The caller says on each call whether a value waits, so the tests pass that in and count the
 * callbacks.
 */
#include "dialogs/sonar/DeferredEntry.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace qv {
namespace {

struct DeferredEntryTest : ::testing::Test {
    platform::FakeClock clock{50'000};
    DeferredEntry deferred{clock};
    int entered = 0;
    bool tick(bool waiting) {
        return deferred.enterIfDue(waiting, [this] { ++entered; });
    }
};

// The clicks fall at 50,000, 50,400 and 50,800 ms, so the value is held at 51,800 and goes at
// 51,801.
TEST_F(DeferredEntryTest, aBurstOfClicksLeavesOnceASecondAfterItsLastClick) {
    deferred.click();
    clock.advance(400);
    deferred.click();
    clock.advance(400);
    deferred.click();  // the last click of the burst
    clock.advance(1000);
    EXPECT_FALSE(tick(true)) << "exactly 1000 ms after the last click is not yet more than 1000";
    clock.advance(1);
    EXPECT_TRUE(tick(true));
    EXPECT_EQ(entered, 1);
    // Entering restarts the quiet period: a value still waiting right after goes a second later.
    clock.advance(500);
    EXPECT_FALSE(tick(true));
    clock.advance(501);
    EXPECT_TRUE(tick(true));
    EXPECT_EQ(entered, 2);
}

TEST_F(DeferredEntryTest, nothingGoesWhileNothingWaits) {
    clock.advance(5000);
    EXPECT_FALSE(tick(false));
    EXPECT_EQ(entered, 0);
    EXPECT_FALSE(deferred.enterNow(false, [this] { ++entered; }));
    EXPECT_EQ(entered, 0);
}

TEST_F(DeferredEntryTest, aWaitingValueGoesAtOnceWhenTheDialogGoes) {
    deferred.click();
    clock.advance(10);
    EXPECT_FALSE(tick(true));
    EXPECT_TRUE(deferred.enterNow(true, [this] { ++entered; }));
    EXPECT_EQ(entered, 1);
}

TEST(DeferredEntryWrap, theQuietPeriodHoldsAcrossTheTickCountWrap) {
    // The click comes 300 ms before 2^32, so 900 ms later the low 32 bits read 600; the elapsed
    // time must still come out as 900, and then as 1001.
    platform::FakeClock clock{(int64_t{1} << 32) - 300};
    DeferredEntry deferred{clock};
    int entered = 0;
    deferred.click();
    clock.advance(900);  // the 32-bit tick count wrapped
    EXPECT_FALSE(deferred.enterIfDue(true, [&] { ++entered; }));
    clock.advance(101);
    EXPECT_TRUE(deferred.enterIfDue(true, [&] { ++entered; }));
    EXPECT_EQ(entered, 1);
}

}  // namespace
}  // namespace qv
