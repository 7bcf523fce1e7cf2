/*
 * Checks that clicked values are sent once the clicks pause, with a fake clock in place of real
 * waiting. The polled sendIfDue needs both a waiting value and more than 1000 ms since the last
 * click or send; sendNow skips the time but still needs a waiting value. A counter in the callback
 * shows how many sends took place.
 */
#include "dialogs/sonar/DeferredSend.h"

#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace qv {
namespace {

struct DeferredSendTest : ::testing::Test {
    platform::FakeClock clock{50'000};
    DeferredSend deferred{clock};
    int sent = 0;
    bool tick(bool waiting) {
        return deferred.sendIfDue(waiting, [this] { ++sent; });
    }
};

TEST_F(DeferredSendTest, aBurstOfClicksLeavesOnceASecondAfterItsLastClick) {
    deferred.click();
    clock.advance(400);
    deferred.click();
    clock.advance(400);
    deferred.click();  // the last click of the burst
    clock.advance(1000);
    EXPECT_FALSE(tick(true)) << "exactly 1000 ms after the last click is not yet more than 1000";
    clock.advance(1);
    EXPECT_TRUE(tick(true));
    EXPECT_EQ(sent, 1);
    // Sending restarts the quiet period: a value still waiting right after goes a second later.
    clock.advance(500);
    // 500 ms after the send is too early; 501 more make 1001.
    EXPECT_FALSE(tick(true));
    clock.advance(501);
    EXPECT_TRUE(tick(true));
    EXPECT_EQ(sent, 2);
}

TEST_F(DeferredSendTest, nothingGoesWhileNothingWaits) {
    // 5000 ms is well past the quiet period, so the missing value alone holds the send back.
    clock.advance(5000);
    EXPECT_FALSE(tick(false));
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(deferred.sendNow(false, [this] { ++sent; }));
    EXPECT_EQ(sent, 0);
}

TEST_F(DeferredSendTest, aWaitingValueGoesAtOnceWhenTheDialogGoes) {
    deferred.click();
    clock.advance(10);
    EXPECT_FALSE(tick(true));
    EXPECT_TRUE(deferred.sendNow(true, [this] { ++sent; }));
    EXPECT_EQ(sent, 1);
}

TEST(DeferredSendWrap, theQuietPeriodHoldsAcrossTheTickCountWrap) {
    platform::FakeClock clock{(int64_t{1} << 32) - 300};
    DeferredSend deferred{clock};
    int sent = 0;
    deferred.click();
    clock.advance(900);  // the 32-bit tick count wrapped
    EXPECT_FALSE(deferred.sendIfDue(true, [&] { ++sent; }));
    clock.advance(101);
    EXPECT_TRUE(deferred.sendIfDue(true, [&] { ++sent; }));
    EXPECT_EQ(sent, 1);
}

}  // namespace
}  // namespace qv
