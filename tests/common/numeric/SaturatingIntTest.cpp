// The one float-to-integer conversion: values from files and peers (1e30, 2^31, no number at
// all) give the nearest end of the integer's range instead of undefined behaviour, and values
// inside it convert as a cast (or std::lround) does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/numeric/SaturatingInt.h"

namespace qv {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

template <class Int>
constexpr Int lowest() {
    return std::numeric_limits<Int>::min();
}
template <class Int>
constexpr Int highest() {
    return std::numeric_limits<Int>::max();
}

TEST(SaturatingInt, OutsideTheRangeGivesItsNearestEndAndNoNumberGivesZero) {
    const struct {
        double value;
        int32_t toZero, nearest;
    } cases[] = {
        {2147483647.0, highest<int32_t>(), highest<int32_t>()},
        {2147483647.6, highest<int32_t>(), highest<int32_t>()},
        {2147483648.0, highest<int32_t>(), highest<int32_t>()},
        {-2147483648.0, lowest<int32_t>(), lowest<int32_t>()},
        {-2147483648.9, lowest<int32_t>(), lowest<int32_t>()},
        {-2147483649.0, lowest<int32_t>(), lowest<int32_t>()},
        {1e30, highest<int32_t>(), highest<int32_t>()},
        {-1e30, lowest<int32_t>(), lowest<int32_t>()},
        {kInf, highest<int32_t>(), highest<int32_t>()},
        {-kInf, lowest<int32_t>(), lowest<int32_t>()},
        {kNaN, 0, 0},
        {-kNaN, 0, 0},
        {-2.9, -2, -3},
        {2.5, 2, 3},
        {-2.5, -2, -3},
        {0.49, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(saturatingInt<int32_t>(c.value), c.toZero);
        EXPECT_EQ(saturatingInt<int32_t>(c.value, Rounding::Nearest), c.nearest);
    }
}

TEST(SaturatingInt, EveryWidthSaturatesAtItsOwnEnds) {
    EXPECT_EQ(saturatingInt<int16_t>(32767.9), highest<int16_t>());
    EXPECT_EQ(saturatingInt<int16_t>(32768.0), highest<int16_t>());
    EXPECT_EQ(saturatingInt<int16_t>(-40000.0), lowest<int16_t>());
    EXPECT_EQ(saturatingInt<uint16_t>(65535.4, Rounding::Nearest), highest<uint16_t>());
    EXPECT_EQ(saturatingInt<uint16_t>(65535.6, Rounding::Nearest), highest<uint16_t>());
    EXPECT_EQ(saturatingInt<uint32_t>(-5.0), 0u) << "below zero: the lowest unsigned";
    EXPECT_EQ(saturatingInt<uint32_t>(-0.9), 0u);
    EXPECT_EQ(saturatingInt<uint32_t>(1e12), highest<uint32_t>());
    EXPECT_EQ(saturatingInt<uint32_t>(4294967295.0), highest<uint32_t>());
    EXPECT_EQ(saturatingInt<uint32_t>(7.9), 7u);
    // 2^63 is the first double a signed 64-bit integer cannot hold; the one below it can.
    EXPECT_EQ(saturatingInt<int64_t>(9223372036854775808.0), highest<int64_t>());
    EXPECT_EQ(saturatingInt<int64_t>(9223372036854774784.0), int64_t{9223372036854774784});
    EXPECT_EQ(saturatingInt<int64_t>(-1e30), lowest<int64_t>());
    EXPECT_EQ(saturatingInt<uint64_t>(1e30), highest<uint64_t>());
    EXPECT_EQ(saturatingInt<uint64_t>(kNaN), 0u);
}

// A float setting as a peer reads it: x scale, rounded to nearest, saturated.
TEST(SaturatingInt, ScaledIntRoundsTheScaledValue) {
    EXPECT_EQ(scaledInt(12.3456f, 1000), 12346);
    EXPECT_EQ(scaledInt(-0.0015f, 1000), -2);
    EXPECT_EQ(scaledInt(80.0f, 10), 800);
    EXPECT_EQ(scaledInt(2147483647.0f, 1000), highest<int32_t>());
    EXPECT_EQ(scaledInt(-1e30f, 10), lowest<int32_t>());
    EXPECT_EQ(scaledInt(std::nanf(""), 10), 0);
}

}  // namespace
}  // namespace qv
