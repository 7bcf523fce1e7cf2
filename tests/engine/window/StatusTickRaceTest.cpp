// The main window's tick reads counters that worker and link threads write.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/engine/window/TickFixture.h"

namespace qv::engine::test {
namespace {

// The worker writes counters, altitudes, arrivals and roll without pause while the test ticks 300
// times. The checks only show that the ping count never goes back; a race itself needs a tool such
// as ThreadSanitizer to be seen.
TEST_F(TickFixture, TheTickReadsWhatWorkersWriteWithoutARace) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        uint32_t n = 0;
        while (!done.load()) {
            ChannelStatistics& c = records.statistics[n % kChannelCount];
            c.processedPings.fetch_add(1);
            c.partialPings.fetch_add(1);
            c.lastAltitude.store(float(n % 100));
            c.currentAltitude.store(float(n % 50));
            situation.statistics(int(n % kStatisticsSlotCount)).countReceived();
            situation.statistics(int(n % kStatisticsSlotCount)).addArrival({1000 + n, n % 1000});
            situation.acceptRoll(float(n % 90), int32_t(n));
            ++n;
        }
    });
    uint32_t lastSeen = 0;
    for (int t = 0; t < 300; ++t) {
        tick.step();
        EXPECT_GE(tick.engineStatus().processedPings, lastSeen);
        lastSeen = tick.engineStatus().processedPings;
    }
    // Must come before the join, which would otherwise wait forever. The loop above uses EXPECT so
    // that a failure cannot return past this point with the thread still joinable, which would end
    // the program.
    done.store(true);
    worker.join();
    EXPECT_GT(output.messages.size(), 0u);
}

}  // namespace
}  // namespace qv::engine::test
