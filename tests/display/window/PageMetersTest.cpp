// The meter values a page keeps: what the meters cannot show changes nothing; the pages that
// register in the document are exactly the transmit, signal and status pages.

#include <gtest/gtest.h>

#include <limits>

#include "display/window/PageMeters.h"

namespace qv {
namespace {

// Feeds PageMeters accepted values mixed with rejected ones, then reads the stored fields to show
// that a setter returning false left them alone. The second test walks the control page ids and
// requires meterSlotFor to give a slot exactly when the page's kind is one of three.
TEST(PageMeters, ValuesTheMetersCannotShowChangeNothing) {
    PageMeters m;
    EXPECT_TRUE(m.setSignalLevel(32767, 12));
    EXPECT_FALSE(m.setSignalLevel(40000, 0));
    EXPECT_FALSE(m.setSignalLevel(-1, 0));
    EXPECT_FALSE(m.setSignalLevel(5, 13));
    EXPECT_FALSE(m.setSignalLevel(5, -1));
    EXPECT_TRUE(m.setFrequencyRange(0, 120, 2));
    EXPECT_FALSE(m.setFrequencyRange(-1, 120, 0));
    EXPECT_FALSE(m.setFrequencyRange(std::numeric_limits<float>::quiet_NaN(), 120, 0));
    EXPECT_FALSE(m.setFrequencyRange(100, 120, 3));
    EXPECT_TRUE(m.setPulseCount(4, 0));
    EXPECT_FALSE(m.setPulseCount(5, 0));
    EXPECT_FALSE(m.setPulseDuration(1, 3));
    // Both rejected levels for index 0, 40000 and -1, would show here had they been stored or
    // clamped.
    EXPECT_EQ(m.levels[0], 0);
    EXPECT_EQ(m.levels[12], 32767);
    EXPECT_EQ(m.frequencies[0][0], 0.0f);
    EXPECT_EQ(m.frequencies[2][1], 120.0f);
    EXPECT_EQ(m.pulseCounts[0], 4);
    // The used counts follow the highest accepted index, not the number of calls: level index 12
    // gives 13, band index 2 gives 3.
    EXPECT_EQ(m.levelsUsed, 13);
    EXPECT_EQ(m.bandsUsed, 3);
}

TEST(PageMeters, TheTransmitSignalAndStatusPagesRegister) {
    int registering = 0;
    for (int i = 0; i < kControlPageCount; ++i) {
        const auto id = static_cast<ControlPageId>(i);
        const ControlPageKind kind = controlPageClass(id).kind;
        const bool expected = kind == ControlPageKind::Transmit ||
                              kind == ControlPageKind::Signal || kind == ControlPageKind::Status;
        EXPECT_EQ(meterSlotFor(id).has_value(), expected) << controlPageClass(id).className;
        registering += expected;
    }
    EXPECT_EQ(registering, kPageSlotCount);
}

}  // namespace
}  // namespace qv
