#include <gtest/gtest.h>

#include "display/gapfill/TimeWindowAverage.h"

namespace qv {
namespace {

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

}  // namespace
}  // namespace qv
