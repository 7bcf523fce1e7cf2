// The Mardis transmit pages in their windows, offscreen: the survey edition's ranges in the
// survey's units, the short high-frequency ranges of one model, the meters that keep their
// frequencies, and the two-mode page's rules for high definition and high speed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pages/PageLayout.h"
#include "pages/proppageTransmitMardisC.h"
#include "pages/transmitMardisPropPage.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using M = transmitMardisPropPage;

// Drives two transmit pages over a fake sonar and checks both the boxes and the records behind
// them. Slot 1 holds the low frequency and slot 2 the high one; PingRate carries the range in
// meters whatever unit is shown. Entries, arrows and clicks change the slots at once, while
// changes made behind the page reach the controls with refresh(). Feet are converted both ways:
// 100 m reads 328, the next step up is 400 ft or 121.92 m, and a typed 1800 ft (548.64 m) is held
// to 300 m and reads 984.
TEST(TransmitMardisPage, SurveyEditionRangesInTheSurveysUnits) {
    test::PageHarness h(62);
    h.surveys.active = SurveyRecord{.rangeUnits = SurveyUnitsFeet};
    h.sonar.slot(1).PingRate = 100;
    h.sonar.slot(2).PingRate = 100;
    h.make<transmitMardisPropPage>(ControlPageId::TransmitMardis, transmitMardisLayout());
    EXPECT_EQ(h.text(M::LowRange), "328");
    EXPECT_EQ(h.text(M::RangeGroup), "Range (Ft)");
    h.up(M::LowSpin);
    EXPECT_EQ(h.text(M::LowRange), "400");
    EXPECT_NEAR(h.sonar.slot(1).PingRate, 121.92, 1e-3);
    EXPECT_EQ(h.sonar.slot(1).RangeOrRate, 1);
    h.enter(M::HighRange, "1800");
    EXPECT_NEAR(h.sonar.slot(2).PingRate, 300, 1e-3);
    EXPECT_EQ(h.text(M::HighRange), "984");
    h.down(M::HighSpin);  // 984 ft: the last rung below is 750 ft
    EXPECT_NEAR(h.sonar.slot(2).PingRate, 228.6, 1e-3);
    EXPECT_EQ(h.text(M::HighRange), "750");
}

TEST(TransmitMardisPage, SurveyEditionWithoutAnActiveSurveyStoresNothing) {
    test::PageHarness h(62);
    h.sonar.slot(1).PingRate = 100;
    h.make<transmitMardisPropPage>(ControlPageId::TransmitMardis, transmitMardisLayout());
    // The figure is the stored meters, unconverted, as there is no survey to take a unit from.
    EXPECT_EQ(h.text(M::LowRange), "100");
    h.enter(M::LowRange, "1800");
    EXPECT_EQ(h.text(M::LowRange), "100");
    h.up(M::LowSpin);
    // A step up and a step down could cancel out and leave the same text, so the empty list of
    // asks below is the real proof that neither was sent.
    h.down(M::LowSpin);
    EXPECT_EQ(h.text(M::LowRange), "100");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 100);
    EXPECT_TRUE(h.sonar.asks.empty()) << "no range of 0 m is ever sent";
}

TEST(TransmitMardisPage, ShortHighFrequencyRangesAndFrequenciesThatStay) {
    test::PageHarness h(28);
    h.sonar.slot(1).PingRate = 600;
    h.sonar.slot(2).PingRate = 100;
    ControlBarPageWidget& w = h.make<transmitMardisPropPage>(ControlPageId::TransmitMardis, transmitMardisLayout());
    // This model holds the high range to 250: 600 comes back as 250, and an arrow up from there
    // stays put.
    h.enter(M::HighRange, "600");
    EXPECT_EQ(h.text(M::HighRange), "250");
    h.up(M::HighSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRate, 250);
    // The low range steps from 600 to 1000, the last step, so the second arrow changes nothing.
    h.up(M::LowSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 1000);
    h.up(M::LowSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 1000);
    // A typed range may go beyond the last arrow step of 1000; only the fraction disappears from
    // the text.
    h.enter(M::LowRange, "1234.4");  // whole numbers shown
    EXPECT_EQ(h.text(M::LowRange), "1234");

    ControlBarPage& page = w.page();
    // The last argument picks the frequency, 0 for low and 1 for high. Signal levels count
    // differently: index 2 is the high port level.
    page.setFrequencyRange(100, 110, 0);
    page.setFrequencyRange(400, 410, 1);
    page.setSignalLevel(7, 2);
    w.refresh();
    EXPECT_EQ(h.text(M::LowStart), "100.0 ");
    EXPECT_EQ(h.text(M::HighEnd), "410.0 ");
    EXPECT_EQ(h.text(M::HighPortLevel), "    7   ");
    // A ping without frequencies, and the meter reset, leave the frequencies shown.
    page.setFrequencyRange(0, 0, 0);
    // Zeros stand for a ping that carried no frequencies, so the boxes keep 100.0 and 410.0. A
    // level of 0 is a real reading and must be shown.
    page.setFrequencyRange(0, 0, 1);
    page.setSignalLevel(0, 2);
    w.refresh();
    EXPECT_EQ(h.text(M::LowStart), "100.0 ");
    EXPECT_EQ(h.text(M::HighEnd), "410.0 ");
    EXPECT_EQ(h.text(M::HighPortLevel), "    0   ");
}

using C = proppageTransmitMardisC;

// Fixture for the two-mode page. make() puts both frequencies into high definition (PulseMode 0,
// AutoPulseLimit 1) at a range of 100; show() is separate so that a test can alter the slots
// before the page is built on them.
class MardisCTest : public ::testing::Test {
protected:
    void make(int type) {
        h = std::make_unique<test::PageHarness>(type);
        for (int s : {1, 2}) {
            h->sonar.slot(s).PingRate = 100;
            h->sonar.slot(s).PulseMode = 0;
            h->sonar.slot(s).AutoPulseLimit = 1;
        }
    }
    ControlBarPageWidget& show() { return h->make<proppageTransmitMardisC>(ControlPageId::TransmitMardisC, transmitMardisCLayout()); }
    std::unique_ptr<test::PageHarness> h;
};

TEST_F(MardisCTest, HighSpeedOnOneFrequencySwitchesTheOtherOffWithoutDualHighSpeed) {
    make(13);
    h->sonar.slot(2).SonarOn = 1;
    // Ping flags hold one bit per frequency, 1 for low and 2 for high, so 2 means that only the
    // high frequency transmits.
    h->sonar.transmit.setPingFlags(2);
    ControlBarPageWidget& w = show();
    w.refresh();
    EXPECT_TRUE(h->check(C::HdmHighOn)->isChecked());
    EXPECT_EQ(h->text(C::HighSpeedGroup), "High Speed Mode (HSM)");

    // One click has to do four things: start the low frequency, put it into high speed (PulseMode
    // 1 with AutoPulseLimit 3), silence the high one and move the ping flags from 2 to 1.
    h->click(C::HsmLowOn);
    EXPECT_EQ(h->sonar.slot(1).SonarOn, 1);
    EXPECT_EQ(h->sonar.slot(1).PulseMode, 1);
    EXPECT_EQ(h->sonar.slot(1).AutoPulseLimit, 3);
    EXPECT_EQ(h->sonar.slot(2).SonarOn, 0);
    // One step changes both records; the order they are stored in is the fake's.
    EXPECT_THAT(h->sonar.asks.back(), ::testing::UnorderedElementsAre(1, 2)) << "both slots in one change";
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 1u);
    // Changing the mode also stops the recording, and does so just once.
    EXPECT_EQ(h->disk.calls, std::vector<std::string>{"stop"});

    w.refresh();
    EXPECT_FALSE(h->check(C::HdmHighOn)->isChecked());
    // While the low frequency runs in high speed, the high one cannot join it. Both high
    // definition boxes stay enabled, because they are the way back out of the mode; only their
    // ranges are grey.
    for (int id : {C::HsmHighOn, C::HsmHighRange, C::HsmHighSpin}) EXPECT_FALSE(h->enabled(id)) << id;
    for (int id : {C::HsmLowOn, C::HsmLowRange, C::HsmLowSpin, C::HdmLowOn, C::HdmHighOn}) EXPECT_TRUE(h->enabled(id)) << id;
    for (int id : {C::HdmLowRange, C::HdmLowSpin, C::HdmHighRange, C::HdmHighSpin}) EXPECT_FALSE(h->enabled(id)) << id;
}

TEST_F(MardisCTest, HighDefinitionReturnsTheOtherFrequencyFromHighSpeedSwitchedOff) {
    make(13);
    h->sonar.slot(2).SonarOn = 1;
    h->sonar.slot(2).PulseMode = 1;
    h->sonar.slot(2).AutoPulseLimit = 3;
    h->sonar.transmit.setPingFlags(2);
    ControlBarPageWidget& w = show();
    w.refresh();
    EXPECT_TRUE(h->check(C::HsmHighOn)->isChecked());
    // Choosing high definition for one frequency takes the other out of high speed as well, so
    // slot 2 must get back both its pulse mode and its limit, and it ends up off.
    h->click(C::HdmLowOn);
    EXPECT_EQ(h->sonar.slot(1).SonarOn, 1);
    EXPECT_EQ(h->sonar.slot(2).PulseMode, 0);
    EXPECT_EQ(h->sonar.slot(2).AutoPulseLimit, 1);
    EXPECT_EQ(h->sonar.slot(2).SonarOn, 0);
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 1u);
}

TEST_F(MardisCTest, SwitchingHighDefinitionOffLeavesNoFrequencyMarkedTransmitting) {
    make(13);
    h->sonar.slot(1).SonarOn = 1;
    h->sonar.slot(2).PulseMode = 1;  // the high frequency is set to high speed but silent
    h->sonar.slot(2).AutoPulseLimit = 3;
    h->sonar.transmit.setPingFlags(1);
    ControlBarPageWidget& w = show();
    w.refresh();
    ASSERT_TRUE(h->check(C::HdmLowOn)->isChecked());
    h->click(C::HdmLowOn);
    EXPECT_EQ(h->sonar.slot(1).SonarOn, 0);
    EXPECT_EQ(h->sonar.slot(2).PulseMode, 0);
    // Slot 2 changes mode in this step but was silent, so the change must not start it: with slot
    // 1 off no flag may remain.
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 0u);
}

TEST_F(MardisCTest, DualHighSpeedRunsBothFrequenciesInHighSpeed) {
    make(13);
    // Set on top of system type 13, which by itself allows only one frequency in high speed, as
    // the first test of this fixture shows.
    h->setSonarType(30);
    h->sonar.slot(2).SonarOn = 1;
    h->sonar.slot(2).PulseMode = 1;
    h->sonar.slot(2).AutoPulseLimit = 3;
    ControlBarPageWidget& w = show();
    w.refresh();
    EXPECT_TRUE(w.page().find(C::HsmLowOn)->enabled);
    h->click(C::HsmLowOn);
    EXPECT_EQ(h->sonar.slot(2).SonarOn, 1) << "dual high speed keeps the other frequency";
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 1u);
    w.refresh();
    for (int id : {C::HsmHighOn, C::HsmHighRange, C::HsmLowOn, C::HsmLowRange}) EXPECT_TRUE(h->enabled(id)) << id;
}

TEST_F(MardisCTest, AutomaticSelectionGreysEveryControlUntilItChanges) {
    make(67);
    // One slot is enough: -1 in the low frequency's record greys the controls of both frequencies.
    h->sonar.slot(1).PulseReselect = -1;
    ControlBarPageWidget& w = show();
    // The group's title depends on the system type; type 13 has the shorter "High Speed Mode
    // (HSM)".
    EXPECT_EQ(h->text(C::HighSpeedGroup), "High Speed Mode Motion Tolerant (HSM MT)");
    w.refresh();
    const int all[] = {C::HdmLowOn,    C::HdmHighOn,  C::HsmLowOn,    C::HsmHighOn,   C::HdmLowRange,  C::HdmLowSpin,
                       C::HdmHighRange, C::HdmHighSpin, C::HsmLowRange, C::HsmLowSpin, C::HsmHighRange, C::HsmHighSpin};
    for (int id : all) EXPECT_FALSE(h->enabled(id)) << id;
    h->sonar.slot(1).PulseReselect = 0;
    w.refresh();
    for (int id : all) EXPECT_TRUE(h->enabled(id)) << id;
}

TEST_F(MardisCTest, BothBoxesOfAFrequencyShowItsRange) {
    make(13);
    ControlBarPageWidget& w = show();
    // Each frequency has one range with a box in either mode. The entry is held to 1500 here and
    // must turn up in the high definition box after the refresh; the low range goes the other way,
    // from 100 to 150.
    h->enter(C::HsmHighRange, "2000");
    EXPECT_EQ(h->text(C::HsmHighRange), "1500");
    h->up(C::HdmLowSpin);
    EXPECT_FLOAT_EQ(h->sonar.slot(1).PingRate, 150);
    w.refresh();
    EXPECT_EQ(h->text(C::HdmHighRange), "1500");
    EXPECT_EQ(h->text(C::HsmLowRange), "150");
    EXPECT_EQ(h->control(C::HsmLowSpin)->toolTip(), "Low Frequency Range");
}

}  // namespace
}  // namespace qv
