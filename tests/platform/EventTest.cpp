#include <gtest/gtest.h>

#include "platform/Event.h"

#include <atomic>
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
    EXPECT_TRUE(e.wait(10'000));
    t.join();
}

TEST(Event, ManualResetWakesAllWaiters) {
    Event e(Event::Reset::Manual);
    std::atomic<int> woke{0};
    std::thread a([&] { woke += e.wait(10'000); });
    std::thread b([&] { woke += e.wait(10'000); });
    e.set();
    a.join();
    b.join();
    EXPECT_EQ(woke, 2);
}

}  // namespace
}  // namespace qv::platform
