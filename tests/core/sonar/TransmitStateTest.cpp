// The transmit state the displays follow: a layout is pending until it was laid out for the
// value in force, and changes from the user-interface and topside threads at the same time
// lose nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/sonar/TransmitState.h"

namespace qv {
namespace {

TEST(TransmitState, ALayoutIsPendingUntilLaidOutForTheValueInForce) {
    TransmitState t;
    // The first tick lays out even when nothing pings and one pulse is not shown.
    EXPECT_EQ(t.appliedPingFlags(), -1);
    EXPECT_EQ(t.appliedSinglePulse(), -1);
    EXPECT_TRUE(t.sideScanLayoutPending());
    EXPECT_TRUE(t.subBottomLayoutPending());
    EXPECT_EQ(t.applyPingFlags(), 0u);
    EXPECT_FALSE(t.applySinglePulse());
    EXPECT_FALSE(t.sideScanLayoutPending());
    EXPECT_FALSE(t.subBottomLayoutPending());

    t.setPinging(TransmitState::kHighFrequency, true);
    EXPECT_TRUE(t.sideScanLayoutPending());
    EXPECT_EQ(t.applyPingFlags(), TransmitState::kHighFrequency);
    EXPECT_EQ(t.appliedPingFlags(), 2);
    // A change after the layout read the flags stays pending for the next tick; undoing it
    // leaves the layout on screen right.
    t.setPinging(TransmitState::kLowFrequency, true);
    EXPECT_TRUE(t.sideScanLayoutPending());
    t.setPinging(TransmitState::kLowFrequency, false);
    EXPECT_FALSE(t.sideScanLayoutPending());
    // Setting all flags replaces them; switching one off keeps the others.
    t.setPingFlags(TransmitState::kLowFrequency | TransmitState::kVeryHighFrequency);
    t.setPinging(TransmitState::kVeryHighFrequency, false);
    EXPECT_EQ(t.pingFlags(), TransmitState::kLowFrequency);

    t.setSinglePulseDisplay(true);
    EXPECT_TRUE(t.subBottomLayoutPending());
    EXPECT_TRUE(t.applySinglePulse());
    EXPECT_EQ(t.appliedSinglePulse(), 1);
    EXPECT_FALSE(t.subBottomLayoutPending());
    t.setSinglePulseDisplay(false);
    EXPECT_TRUE(t.subBottomLayoutPending());
}

// A page switching the low frequency and a topside peer switching the high one at the same
// time, while the display tick lays out: neither switch ever undoes the other's.
TEST(TransmitState, SwitchesFromTwoThreadsNeverUndoEachOther) {
    TransmitState t;
    constexpr int kRounds = 20000;
    std::atomic<int> ready{0};
    std::atomic<bool> done{false};
    auto switcher = [&](uint32_t mine, int& lost) {
        bool last = false;
        ++ready;
        while (ready.load() < 3) {}
        for (int i = 0; i < kRounds; ++i) {
            // Only this thread changes this bit: it must still be what this thread last set.
            if (((t.pingFlags() & mine) != 0) != last) ++lost;
            last = i % 2 == 0;
            t.setPinging(mine, last);
        }
        if (((t.pingFlags() & mine) != 0) != last) ++lost;
    };
    int lostLow = 0, lostHigh = 0;
    std::thread page([&] { switcher(TransmitState::kLowFrequency, lostLow); });
    std::thread topside([&] { switcher(TransmitState::kHighFrequency, lostHigh); });
    std::thread tick([&] {
        ++ready;
        while (!done.load()) {
            if (t.sideScanLayoutPending()) t.applyPingFlags();
            std::this_thread::yield();
        }
    });
    page.join();
    topside.join();
    done = true;
    tick.join();
    EXPECT_EQ(lostLow, 0);
    EXPECT_EQ(lostHigh, 0);
    // kRounds is even: each thread ended switched off.
    EXPECT_EQ(t.pingFlags(), 0u);
    t.applyPingFlags();
    EXPECT_FALSE(t.sideScanLayoutPending());
}

}  // namespace
}  // namespace qv
