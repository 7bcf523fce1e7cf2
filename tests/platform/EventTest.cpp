/*
 * Covers both reset modes of Event, waking from other threads, and waits timed by the program
 * clock. A successful wait clears an automatic event but leaves a manual one set until reset() is
 * called.
 */
#include <gtest/gtest.h>

#include "platform/Event.h"

#include "platform/Clock.h"
#include "tests/support/Wait.h"

#include <atomic>
#include <future>
#include <thread>

namespace qv::platform {
namespace {

TEST(Event, WaitTimesOutWhenNotSet) {
    Event e;
    EXPECT_FALSE(e.wait(5));
}

TEST(Event, AutoResetReleasesOneWait) {
    Event e(Event::Reset::Automatic);
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_FALSE(e.isSet());
    EXPECT_FALSE(e.wait(0));
}

TEST(Event, ManualResetStaysSetUntilReset) {
    Event e(Event::Reset::Manual);
    e.set();
    EXPECT_TRUE(e.wait(0));
    EXPECT_TRUE(e.wait(0));
    e.reset();
    EXPECT_FALSE(e.wait(0));
}

TEST(Event, SetFromAnotherThreadWakesWaiter) {
    Event e;
    std::thread t([&] { e.set(); });
    // Passes whether set() runs before or during the wait, because the event stays set until a
    // wait takes it.
    EXPECT_TRUE(e.wait(10'000));
    t.join();
}

TEST(Event, ManualResetWakesAllWaiters) {
    Event e(Event::Reset::Manual);
    std::atomic<int> woke{0};
    // Each successful wait adds 1, so a total of 2 means that neither thread timed out.
    std::thread a([&] { woke += e.wait(10'000); });
    std::thread b([&] { woke += e.wait(10'000); });
    e.set();
    a.join();
    b.join();
    EXPECT_EQ(woke, 2);
}

// A wait on the program clock ends when the (fake) clock has moved on by its time, not
// before, and at once when woken.
TEST(Event, WaitOnClockFollowsTheProgramClockAndEndsWhenWoken) {
    FakeClock fake;
    ScopedClock scoped(fake);
    Event wake(Event::Reset::Automatic);
    // Read before the wait starts, so the time measured below can't come out shorter than the wait
    // itself.
    const int64_t start = fake.monotonicMs();
    // The wait needs its own thread because this one has to move the clock.
    auto waited = std::async(std::launch::async, [&] { return waitOnClock(wake, 300); });
    // A zero time-out polls the future without blocking.
    auto ended = [&] { return waited.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    ASSERT_TRUE(test::advanceUntil(fake, ended, 10, 100'000));
    EXPECT_FALSE(waited.get()) << "timed out";
    EXPECT_GE(fake.monotonicMs() - start, 300);

    wake.set();
    EXPECT_TRUE(waitOnClock(wake, 300)) << "woken without the clock moving";
    EXPECT_FALSE(wake.isSet()) << "an automatic event is cleared by the wait it ends";
    EXPECT_FALSE(waitOnClock(wake, 0));
}

}  // namespace
}  // namespace qv::platform
