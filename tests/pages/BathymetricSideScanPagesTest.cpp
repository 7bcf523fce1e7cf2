// The two- and one-frequency bathymetric side-scan transmit pages in their windows, offscreen:
// both frequencies may transmit, the slider of the type's row, the range bounds and ladder,
// the pulses in the water and the greyed controls while automatic pulse selection is off.

#include <gtest/gtest.h>

#include <QSlider>

#include "pages/PageLayout.h"
#include "pages/transmitTesmirPropPage.h"
#include "pages/transmitUlvainPropPage.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using U = transmitUlvainPropPage;
using M = transmitTesmirPropPage;

// Drives the transmit pages through a PageHarness built afresh for one system type number: a test
// prepares the sonar slots, makes the page, works its controls, and reads back the slots, the ping
// flags and the shown texts. Clicks and typed values reach the slots through the page, while
// values written to a slot or handed to page() are looked for after a refresh. On the
// two-frequency page the low frequency is slot 1 with ping flag 1 and the high one slot 2 with
// ping flag 2, so both together give 3.
TEST(UlvainPage, BothFrequenciesTransmitTogether) {
    test::PageHarness h(41);
    h.make<transmitUlvainPropPage>(ControlPageId::TransmitUlvain, transmitUlvainLayout());
    h.refresh();
    h.click(U::HighOn);
    h.click(U::LowOn);
    h.refresh();
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 3u);
    EXPECT_EQ(h.sonar.slot(1).SonarOn, 1);
    EXPECT_EQ(h.sonar.slot(2).SonarOn, 1);
    EXPECT_TRUE(h.enabled(U::HighOn));
    EXPECT_TRUE(h.enabled(U::LowOn));
    EXPECT_EQ(h.disk.calls, (std::vector<std::string>{"stop", "stop"}));
    // A second click on the high box takes out its own flag alone: 3 becomes 1.
    h.click(U::HighOn);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 1u);
}

TEST(UlvainPage, TheSliderOfTheTypesRowSlowsItsSlot) {
    struct Case {
        int systemType;
        int shown, hidden, slot, otherSlot;
    };
    for (const Case c : {Case{44, U::HighSlider, U::LowSlider, 2, 1}, Case{43, U::LowSlider, U::HighSlider, 1, 2}}) {
        test::PageHarness h(c.systemType);
        // Both divisors start at 1, so a slider that wrote to the wrong slot, or to both, would
        // show.
        h.sonar.slot(1).PingRateDivisor = h.sonar.slot(2).PingRateDivisor = 1;
        h.make<transmitUlvainPropPage>(ControlPageId::TransmitUlvain, transmitUlvainLayout());
        h.refresh();
        EXPECT_TRUE(h.control(c.shown)->isVisible()) << c.systemType;
        EXPECT_FALSE(h.control(c.hidden)->isVisible()) << c.systemType;
        // Position 20 stands for a divisor of 2.0, which the percent texts give as 100 / 2 = 50.
        // Both texts follow the moved slider, although the other slot still holds 1.
        qobject_cast<QSlider*>(h.control(c.shown))->setSliderPosition(20);
        EXPECT_FLOAT_EQ(h.sonar.slot(c.slot).PingRateDivisor, 2.0f) << c.systemType;
        EXPECT_FLOAT_EQ(h.sonar.slot(c.otherSlot).PingRateDivisor, 1.0f) << c.systemType;
        h.refresh();
        EXPECT_EQ(h.text(U::HighPercent), "50");
        EXPECT_EQ(h.text(U::LowPercent), "50");
    }
}

TEST(UlvainPage, MetersByBandFlag) {
    test::PageHarness h(41);
    ControlBarPageWidget& w = h.make<transmitUlvainPropPage>(ControlPageId::TransmitUlvain, transmitUlvainLayout());
    w.page().setFrequencyRange(100, 110, 0);
    w.page().setFrequencyRange(300, 310, 7);  // any non-zero flag: high
    w.page().setPulseDuration(1.25f, 1);
    // Flag 3 puts the level into the high starboard field; the expected strings include the
    // padding blanks of each field.
    w.page().setSignalLevel(9, 3);
    h.refresh();
    EXPECT_EQ(h.text(U::LowEnd), "110.0 ");
    EXPECT_EQ(h.text(U::HighStart), "300.0 ");
    EXPECT_EQ(h.text(U::HighDuration), " 1.25 ");
    EXPECT_EQ(h.text(U::HighStarboardLevel), "    9   ");
}

TEST(TesmirPage, RangeBoundsLadderAndThePulsesInTheWater) {
    test::PageHarness h(27);
    h.sonar.slot(1).PingRate = 4;
    ControlBarPageWidget& w = h.make<transmitTesmirPropPage>(ControlPageId::TransmitTesmir, transmitTesmirLayout());
    EXPECT_TRUE(h.control(M::Slider)->isVisible());
    EXPECT_EQ(h.control(M::Slider)->toolTip(), "Slow Transmit Rate");
    // The spin climbs a ladder rather than adding one: from 4 the next rung is 10.
    h.up(M::RangeSpin);
    EXPECT_EQ(h.text(M::Range), "10");
    // An entry above the upper bound is clamped, not refused: 400 is stored and shown as 250.
    h.enter(M::Range, "400");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 250);
    EXPECT_EQ(h.text(M::Range), "250");

    EXPECT_FALSE(h.control(M::PulsesGroup)->isVisible());
    w.page().setPulseCount(3, 0);
    h.refresh();
    EXPECT_TRUE(h.control(M::PulsesGroup)->isVisible());
    EXPECT_EQ(h.text(M::Pulses), "3");
    // Switching transmit on zeroes the count at once, before a refresh. The refresh below proves
    // that the page's stored count was cleared too, since the old 3 would otherwise come back.
    h.click(M::SonarOn);
    EXPECT_EQ(h.text(M::Pulses), "0");
    EXPECT_EQ(h.sonar.slot(1).SonarOn, 1);
    h.refresh();
    EXPECT_EQ(h.text(M::Pulses), "0") << "until the next ping";
}

TEST(TesmirPage, NoPulsesShownOnTheOtherModel) {
    test::PageHarness h(33);
    ControlBarPageWidget& w = h.make<transmitTesmirPropPage>(ControlPageId::TransmitTesmir, transmitTesmirLayout());
    w.page().setPulseCount(3, 0);
    h.refresh();
    EXPECT_FALSE(h.control(M::PulsesGroup)->isVisible());
    EXPECT_EQ(h.text(M::Pulses), "");
}

TEST(TesmirPage, AutomaticPulseSelectionOffGreysTheTransmitControls) {
    test::PageHarness h(27);
    h.make<transmitTesmirPropPage>(ControlPageId::TransmitTesmir, transmitTesmirLayout());
    h.refresh();
    EXPECT_TRUE(h.enabled(M::SonarOn));
    h.sonar.slot(1).PulseReselect = -1;
    h.refresh();
    for (int id : {int(M::SonarOn), int(M::Range), int(M::RangeSpin)}) EXPECT_FALSE(h.enabled(id)) << id;
    EXPECT_TRUE(h.enabled(M::Slider));
    // The greying follows the slot's present value, so leaving -1 frees the controls at the next
    // refresh.
    h.sonar.slot(1).PulseReselect = 0;
    h.refresh();
    EXPECT_TRUE(h.enabled(M::Range));
}

}  // namespace
}  // namespace qv
