/*
 * Checks that filling the combo replaces old entries with eight rates and selects the current
 * rate, else the fallback, else nothing, returning the selected index.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "ui/BaudRateCombo.h"

namespace qv {
namespace {

TEST(BaudRateCombo, ListsTheRatesAndSelectsCurrentThenFallback) {
    QComboBox combo;
    combo.addItem("left over");
    EXPECT_EQ(fillBaudRateCombo(combo, 4800, 0), 1);
    ASSERT_EQ(combo.count(), 8);
    EXPECT_EQ(combo.itemText(0), "  2400");
    EXPECT_EQ(combo.itemText(7), "115200");
    EXPECT_EQ(combo.itemData(3).toInt(), 14400);
    EXPECT_EQ(combo.currentIndex(), 1);
    // 1200 is not listed, so 9600 decides: index 2, after 2400 and 4800.
    EXPECT_EQ(fillBaudRateCombo(combo, 1200, 9600), 2);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(fillBaudRateCombo(combo, 1200, 0), -1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.count(), 8);
}

}  // namespace
}  // namespace qv
