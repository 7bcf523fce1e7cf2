#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/clock/ProgramClock.h"
#include "platform/Clock.h"

namespace qv {
namespace {

// Readers never lock the clock. With the tick frozen, a writer alternating between two
// bases that name the same instant must never let a reader see a half-written base.
TEST(ProgramClockConcurrency, ReadersNeverSeeAHalfWrittenBase) {
    platform::FakeClock fake(1'000, 0);
    platform::ScopedClock use(fake);
    ProgramClock program;
    const int64_t tick = program.getTickMs();
    program.setClockBase(ClockBase{1'000'000, tick});
    const TimeStamp expected = program.getProgramTime();

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!stop.load())
                if (program.getProgramTime() != expected) bad.fetch_add(1);
        });
    for (int i = 0; i < 50'000; ++i) program.setClockBase(ClockBase{1'000'000 + i % 7, tick + (i % 7) * 1000});
    stop.store(true);
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace qv
