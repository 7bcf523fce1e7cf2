// The time-window average: what stays in the window, and the rules at its edges.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "display/kernels/TimeWindowAverage.h"

namespace qv {
namespace {

TEST(TimeWindowAverage, KeepsTheSamplesOfTheLastWindow) {
    TimeWindowAverage a;
    a.setWindow(3.0);
    EXPECT_DOUBLE_EQ(a.add(100, 0, 10), 10);
    EXPECT_DOUBLE_EQ(a.add(101, 0, 20), 15);
    EXPECT_DOUBLE_EQ(a.add(103, 0, 30), 20) << "a sample exactly one window older stays";
    EXPECT_DOUBLE_EQ(a.add(103, 1, 40), 30) << "one nanosecond later it goes";
    EXPECT_EQ(a.size(), 3u);
}

TEST(TimeWindowAverage, OnlyTheFrontIsComparedAndClearKeepsTheWindow) {
    TimeWindowAverage a;
    a.setWindow(2.0);
    a.add(100, 0, 1);
    a.add(90, 0, 5);  // older than the front: still appended behind it
    EXPECT_EQ(a.size(), 2u);
    EXPECT_DOUBLE_EQ(a.add(101, 0, 9), 5) << "the stale sample stays behind a front still in the window";
    EXPECT_DOUBLE_EQ(a.add(102, 500'000'000, 3), 6) << "once the front goes, so does the stale one";
    a.clear();
    EXPECT_DOUBLE_EQ(a.add(200, 0, 4), 4) << "the first value after a clear is the mean";
    a.setWindow(0);
    a.setWindow(-1);
    EXPECT_DOUBLE_EQ(a.window(), 2.0);
}

TEST(TimeWindowAverage, ASampleExactlyOneWindowOlderStays) {
    TimeWindowAverage a;
    a.add(100, 0, 2.0);
    EXPECT_DOUBLE_EQ(a.add(110, 0, 4.0), 3.0);  // 10 s apart: not older than the window
    EXPECT_DOUBLE_EQ(a.add(110, 1, 6.0), 5.0);  // now the first is one nanosecond past it
    EXPECT_EQ(a.size(), 2u);
}

TEST(TimeWindowAverage, AnOlderSampleBehindANewerFrontStaysUntilTheFrontGoes) {
    TimeWindowAverage a;
    a.add(100, 0, 1.0);
    a.add(50, 0, 3.0);  // stamped earlier, appended behind
    EXPECT_DOUBLE_EQ(a.add(105, 0, 5.0), 3.0);
    EXPECT_EQ(a.size(), 3u);
    // The front (100) expires at 111: both it and the old sample behind it go.
    EXPECT_DOUBLE_EQ(a.add(111, 0, 7.0), 6.0);
    EXPECT_EQ(a.size(), 2u);
}

TEST(TimeWindowAverage, ClearAndWindow) {
    TimeWindowAverage a;
    a.add(1, 0, 10.0);
    a.clear();
    EXPECT_DOUBLE_EQ(a.add(2, 0, 4.5), 4.5);
    a.setWindow(0);
    a.setWindow(-3);
    EXPECT_EQ(a.window(), 10.0);
    a.setWindow(2.5);
    a.clear();
    EXPECT_EQ(a.window(), 2.5);
    a.add(10, 0, 1.0);
    EXPECT_DOUBLE_EQ(a.add(12, 600'000'000, 3.0), 3.0);
}

// A value that is no finite number is not kept: it would stay in the running sum for good.
TEST(TimeWindowAverage, ValuesThatAreNoFiniteNumberAreNotKept) {
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        TimeWindowAverage a;
        EXPECT_TRUE(std::isnan(a.add(99, 0, bad))) << bad << ": nothing kept yet";
        EXPECT_DOUBLE_EQ(a.add(100, 0, 10.0), 10.0) << bad;
        EXPECT_DOUBLE_EQ(a.add(100, 0, bad), 10.0) << bad << ": the mean of what is kept";
        EXPECT_EQ(a.size(), 1u);
        double mean = 0;
        for (uint32_t s = 101; s <= 138; ++s) mean = a.add(s, 0, 20.0);
        EXPECT_DOUBLE_EQ(mean, 20.0) << bad;
    }
    // Finite values whose sum overflows: the mean recovers once they left the window.
    TimeWindowAverage a;
    a.add(100, 0, 1.5e308);
    a.add(100, 0, 1.5e308);
    EXPECT_DOUBLE_EQ(a.add(120, 0, 3.0), 3.0);
    EXPECT_DOUBLE_EQ(a.add(121, 0, 5.0), 4.0);
}

// Time stamps that stop advancing keep at most kMaxSamples, the oldest going first.
TEST(TimeWindowAverage, SamplesOfOneTimeStampAreBounded) {
    TimeWindowAverage a;
    double mean = 0;
    constexpr int kAdds = 100'000;
    for (int i = 0; i < kAdds; ++i) mean = a.add(500, 0, i);
    EXPECT_EQ(a.size(), TimeWindowAverage::kMaxSamples);
    // The last 65,536 values: 34,464 .. 99,999.
    const double first = kAdds - static_cast<double>(TimeWindowAverage::kMaxSamples);
    EXPECT_DOUBLE_EQ(mean, (first + kAdds - 1) / 2);
}

}  // namespace
}  // namespace qv
