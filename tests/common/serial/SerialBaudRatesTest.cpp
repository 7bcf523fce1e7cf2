/*
 * Checks how a baud rate is looked up in the list of offered rates and what replaces a rate
 * outside it.
 */
#include <gtest/gtest.h>

#include "common/serial/SerialBaudRates.h"

namespace qv {
namespace {

TEST(SerialBaudRates, ListSelectionFollowsCurrentThenFallback) {
    struct Case { int current, fallback, index; };
    const Case cases[] = {
        {4800, 0, 1}, {1200, 9600, 2}, {1200, 0, -1}, {115200, 9600, 7}, {1200, 1300, -1},
    };
    for (const auto& c : cases) {
        // With {1200, 9600}, 1200 is not listed, so 9600 gives index 2; with 1300 as fallback
        // neither is listed, hence -1.
        EXPECT_EQ(serialBaudRateIndex(c.current, c.fallback), c.index)
            << c.current << " / " << c.fallback;
    }
}

TEST(SerialBaudRates, RatesOutsideTheListBecomeTheFallback) {
    EXPECT_EQ(normalizeSerialBaudRate(14400), 14400);
    EXPECT_EQ(normalizeSerialBaudRate(1200), 4800);
    EXPECT_EQ(normalizeSerialBaudRate(0), 4800);
    EXPECT_EQ(normalizeSerialBaudRate(-9600, 9600), 9600);
}

}  // namespace
}  // namespace qv
