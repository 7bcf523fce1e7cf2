// The time-window average: what stays in the window, and the rules at its edges.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qv
