// The basic transmit pages in their windows, offscreen, on the sonar records in memory: what
// each box, spin, check box and list does to the slots and shows, the meters they print and
// the tool tips of their controls.

#include <gtest/gtest.h>

#include "pages/PageLayout.h"
#include "pages/proppageTransmit.h"
#include "pages/proppageTransmitMP.h"
#include "pages/proppageTransmitMardisDF.h"
#include "pages/proppageTransmitVYR.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using T = proppageTransmit;

class TransmitPageTest : public ::testing::Test {
protected:
    TransmitPageTest() {
        h.sonar.slot(1).PingRate = 100;
        h.sonar.slot(2).PingRate = 50;
        h.make<proppageTransmit>(ControlPageId::Transmit, transmitLayout());
    }
    test::PageHarness h{4};
};

TEST_F(TransmitPageTest, BoxesBoundTheRangesThemselvesAndShowTheRangeInForce) {
    EXPECT_EQ(h.text(T::HighRange), "50");
    EXPECT_EQ(h.text(T::LowRange), "100");
    h.enter(T::HighRange, "400");
    EXPECT_EQ(h.text(T::HighRange), "250");
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRate, 250);
    EXPECT_EQ(h.sonar.slot(2).RangeOrRate, 1);
    EXPECT_EQ(h.sonar.asks, (std::vector<std::vector<int>>{{2}}));

    h.enter(T::LowRange, "2");
    EXPECT_EQ(h.text(T::LowRange), "5");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 5);

    // Letters, an empty box or the range in force again send nothing.
    const size_t asks = h.sonar.asks.size();
    for (const char* typed : {"abc", "", "5"}) {
        h.enter(T::LowRange, typed);
        EXPECT_EQ(h.text(T::LowRange), "5") << typed;
    }
    EXPECT_EQ(h.sonar.asks.size(), asks);
}

TEST_F(TransmitPageTest, SpinsStepTheLaddersOfTheWholeMetres) {
    h.sonar.slot(2).PingRate = 260;
    h.down(T::HighSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRate, 250);
    EXPECT_EQ(h.text(T::HighRange), "250");
    h.sonar.slot(1).PingRate = 1500;
    h.up(T::LowSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 1500);
    EXPECT_EQ(h.text(T::LowRange), "1500");
    // 24.95 m is cut to 24 first: the next rung up is 25.
    h.sonar.slot(1).PingRate = 24.95f;
    h.up(T::LowSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 25);
    h.down(T::LowSpin);  // the bottom rung stays
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 25);
}

TEST_F(TransmitPageTest, TransmitBoxesSwitchTheirSlotTheirFlagAndStopPlayback) {
    h.click(T::HighOn);
    EXPECT_EQ(h.sonar.slot(2).SonarOn, 1);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 2u);
    EXPECT_EQ(h.disk.calls, std::vector<std::string>{"stop"});
    h.click(T::LowOn);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 3u);
    h.click(T::HighOn);  // off: playback is left alone
    EXPECT_EQ(h.sonar.slot(2).SonarOn, 0);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 1u);
    EXPECT_EQ(h.disk.calls.size(), 2u);
}

TEST_F(TransmitPageTest, AChangeMadeElsewhereShowsAtTheNextRefresh) {
    h.sonar.slot(1).PingRate = 300;
    h.sonar.slot(2).SonarOn = 1;
    h.refresh();
    EXPECT_EQ(h.text(T::LowRange), "300");
    EXPECT_TRUE(h.check(T::HighOn)->isChecked());
}

TEST_F(TransmitPageTest, ToolTipsNameWhatEachControlDoes) {
    EXPECT_EQ(h.control(T::LowOn)->toolTip(), "Low Frequency Transmit Enable");
    EXPECT_EQ(h.control(T::LowSpin)->toolTip(), "Low Frequency Range");
    EXPECT_EQ(h.control(T::HighRange)->toolTip(), "High Frequency Range");
    EXPECT_EQ(h.widget->page().toolTip(9999), "missing toolTip: 9999");
    EXPECT_EQ(h.widget->page().toolTip(0), std::nullopt);
}

TEST(TransmitMPPage, SurveySpeedListRangeAndPulses) {
    using M = proppageTransmitMP;
    test::PageHarness h(1);
    h.sonar.slot(1).PingRate = 75;
    h.sonar.slot(1).MultiPulseLimit = 7;
    ControlBarPageWidget& w = h.make<proppageTransmitMP>(ControlPageId::TransmitMP, transmitMPLayout());
    w.refresh();
    // A class the list does not have shows "Not Used" and is sent as 0 at once.
    EXPECT_EQ(h.list(M::SurveySpeed)->count(), 5);
    EXPECT_EQ(h.list(M::SurveySpeed)->currentText(), "   Not Used ");
    EXPECT_EQ(h.sonar.slot(1).MultiPulseLimit, 0);
    EXPECT_EQ(h.sonar.asks.size(), 1u);
    EXPECT_TRUE(h.enabled(M::SurveySpeed));
    h.sonar.slot(1).AutoPulseLimit = 1;  // the sonar limits the pulses itself
    w.refresh();
    EXPECT_FALSE(h.enabled(M::SurveySpeed));
    h.sonar.slot(1).AutoPulseLimit = 0;
    w.refresh();
    h.choose(M::SurveySpeed, 2);
    EXPECT_EQ(h.sonar.slot(1).MultiPulseLimit, 2);
    EXPECT_EQ(h.list(M::SurveySpeed)->currentIndex(), 2);

    // The model's limit: type 1 snaps down to its rungs.
    h.enter(M::Range, "120");
    EXPECT_EQ(h.text(M::Range), "100");
    h.up(M::RangeSpin);
    EXPECT_EQ(h.text(M::Range), "125");

    w.page().setPulseCount(3, 0);
    w.page().setSignalLevel(1234, 1);
    w.refresh();
    EXPECT_EQ(h.text(M::PulseText), "3 Pulses");
    EXPECT_EQ(h.text(M::StarboardLevel), " 1234   ");
    w.page().setPulseCount(0, 0);
    w.refresh();
    EXPECT_EQ(h.text(M::PulseText), "");
    EXPECT_EQ(h.control(M::SurveySpeed)->toolTip(), "Set Survey Speed");
}

TEST(TransmitVYRPage, RangesInYardsStoredInMetres) {
    using V = proppageTransmitVYR;
    test::PageHarness h(18);
    h.sonar.slot(1).PingRate = 100;
    h.make<proppageTransmitVYR>(ControlPageId::TransmitVYR, transmitVYRLayout());
    EXPECT_EQ(h.text(V::Range), "109");
    h.up(V::RangeSpin);
    EXPECT_EQ(h.text(V::Range), "125");
    EXPECT_NEAR(h.sonar.slot(1).PingRate, 114.3, 1e-3);
    h.enter(V::Range, "2000");  // type 18: 5..1500
    EXPECT_EQ(h.text(V::Range), "1500");
    EXPECT_NEAR(h.sonar.slot(1).PingRate, 1371.6, 1e-2);
    h.enter(V::Range, "yards");
    EXPECT_EQ(h.text(V::Range), "1500");
    // 5 yards, the model's shortest, are less than the shortest range the settings hold: 5 metres
    // are stored, and read back as they were.
    h.enter(V::Range, "1");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 5.0f);
    EXPECT_EQ(h.text(V::Range), "5");
    // Its transmit box leaves the transmit flags alone but still stops playback.
    h.click(V::SonarOn);
    EXPECT_EQ(h.sonar.slot(1).SonarOn, 1);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 0u);
    EXPECT_EQ(h.disk.calls, std::vector<std::string>{"stop"});
    // A new pulse reported in the slot reloads the page.
    h.sonar.slot(1).PingRate = 50;
    setFixedText(h.sonar.slot(1).Pulse, "FM 400 kHz");
    h.refresh();
    EXPECT_EQ(h.text(V::Range), "55");
}

TEST(TransmitMardisDFPage, TypedRangesToTheModelsLimitStepsToItsLadder) {
    using D = proppageTransmitMardisDF;
    test::PageHarness h(30);
    h.sonar.slot(1).PingRate = 300;
    h.make<proppageTransmitMardisDF>(ControlPageId::TransmitMardisDF, transmitMardisDFLayout());
    h.up(D::RangeSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 300);
    h.enter(D::Range, "1200");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 1200);
    EXPECT_EQ(h.text(D::Range), "1200");
    h.click(D::SonarOn);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 1u);
    EXPECT_EQ(h.control(D::RangeSpin)->toolTip(), "Range Setting");
}

}  // namespace
}  // namespace qv
