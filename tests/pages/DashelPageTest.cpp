// The Dashel multi-pulse transmit page in its window, offscreen: its survey modes per model,
// the survey-speed list and the pulse counts that switching a frequency clears.

#include <gtest/gtest.h>

#include "pages/PageLayout.h"
#include "pages/transmitDashelMPPropPage.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using D = transmitDashelMPPropPage;

// Checks how the multi-pulse page turns its two survey modes into slot settings, and which
// controls each mode leaves usable. make() builds a harness for one system type with both slots at
// rest in high definition, and the tests then click a mode, refresh, and read slots, ping flags
// and texts. Which frequency runs in high speed depends on the type: 26 runs the high one alone,
// 47 the low one alone, 22 both. As above, slot 1 is the low frequency and slot 2 the high one.
class DashelTest : public ::testing::Test {
protected:
    ControlBarPageWidget& make(int type) {
        // Each call replaces the harness; the returned window belongs to it, so the reference
        // holds only until the next call.
        h = std::make_unique<test::PageHarness>(type);
        for (int s : {1, 2}) {
            h->sonar.slot(s).PingRate = 100;
            // A pulse limit of 1 with pulse mode 0 is what the page shows as high definition; high
            // speed sets 3 and 1.
            h->sonar.slot(s).AutoPulseLimit = 1;
            h->sonar.slot(s).PulseMode = 0;
        }
        ControlBarPageWidget& w = h->make<transmitDashelMPPropPage>(ControlPageId::TransmitDashelMP, transmitDashelMPLayout());
        w.refresh();
        return w;
    }
    std::unique_ptr<test::PageHarness> h;
};

TEST_F(DashelTest, MultipulseRunsTheHighFrequencyAloneOnItsModel) {
    ControlBarPageWidget& w = make(26);
    EXPECT_EQ(h->text(D::HighDefinition), "Monopulse");
    EXPECT_EQ(h->text(D::HighSpeed), "Multipulse");
    EXPECT_TRUE(h->radio(D::HighDefinition)->isChecked());
    // The low frequency is transmitting with a count of 3, so that the switch has something to
    // stop and to clear.
    h->sonar.slot(1).SonarOn = 1;
    h->sonar.transmit.setPingFlags(1);
    w.page().setPulseCount(3, 0);
    w.refresh();

    h->click(D::HighSpeed);
    EXPECT_EQ(h->sonar.slot(1).SonarOn, 0);
    EXPECT_EQ(h->sonar.slot(1).PulseMode, 0);
    EXPECT_EQ(h->sonar.slot(2).PulseMode, 1);
    EXPECT_EQ(h->sonar.slot(2).AutoPulseLimit, 3);
    // A single request naming both slots, so the change of mode does not go out as two separate
    // ones.
    EXPECT_EQ(h->sonar.asks.back(), (std::vector<int>{1, 2})) << "both slots, one change";
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 0u);
    w.refresh();
    for (int id : {D::LowOn, D::LowRange, D::LowSpin}) EXPECT_FALSE(h->enabled(id)) << id;
    EXPECT_EQ(h->text(D::LowPulses), "0");
    EXPECT_TRUE(h->enabled(D::SurveySpeed)) << "the survey speed counts in high speed";

    // Going back frees the low controls but does not restart transmission, which the operator must
    // switch on again.
    h->click(D::HighDefinition);
    w.refresh();
    for (int id : {D::LowOn, D::LowRange, D::LowSpin}) EXPECT_TRUE(h->enabled(id)) << id;
    EXPECT_EQ(h->sonar.slot(1).SonarOn, 0) << "transmit stays off";
    EXPECT_FALSE(h->enabled(D::SurveySpeed));
}

TEST_F(DashelTest, HighSpeedRunsTheLowFrequencyAloneWithoutASurveySpeedList) {
    ControlBarPageWidget& w = make(47);
    EXPECT_TRUE(h->list(D::SurveySpeed)->isHidden());
    EXPECT_TRUE(h->control(D::SurveySpeedLabel)->isHidden());
    EXPECT_EQ(h->text(D::HighSpeed), "High Speed");
    // The mirror image of the test above: here the high frequency, ping flag 2, is running and has
    // to be stopped.
    h->sonar.slot(2).SonarOn = 1;
    h->sonar.transmit.setPingFlags(2);
    w.page().setPulseCount(4, 1);
    w.refresh();
    h->click(D::HighSpeed);
    EXPECT_EQ(h->sonar.slot(2).SonarOn, 0);
    EXPECT_EQ(h->sonar.slot(1).PulseMode, 1);
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 0u);
    w.refresh();
    EXPECT_TRUE(h->radio(D::HighSpeed)->isChecked()) << "the mode is read from the low frequency";
    for (int id : {D::HighOn, D::HighRange, D::HighSpin}) EXPECT_FALSE(h->enabled(id)) << id;
    EXPECT_EQ(h->text(D::HighPulses), "0");
    EXPECT_TRUE(h->list(D::SurveySpeed)->isHidden());
}

TEST_F(DashelTest, HighSpeedRunsBothFrequenciesAndTheListFollowsTheMode) {
    ControlBarPageWidget& w = make(22);
    EXPECT_FALSE(h->enabled(D::SurveySpeed));
    h->click(D::HighSpeed);
    for (int s : {1, 2}) {
        EXPECT_EQ(h->sonar.slot(s).PulseMode, 1) << s;
        EXPECT_EQ(h->sonar.slot(s).AutoPulseLimit, 3) << s;
    }
    w.refresh();
    EXPECT_TRUE(h->enabled(D::SurveySpeed));
    EXPECT_EQ(h->list(D::SurveySpeed)->count(), 4);
    // One choice writes the same limit to both slots.
    h->choose(D::SurveySpeed, 3);
    EXPECT_EQ(h->sonar.slot(1).MultiPulseLimit, 3);
    EXPECT_EQ(h->sonar.slot(2).MultiPulseLimit, 3);
    h->click(D::HighDefinition);
    w.refresh();
    EXPECT_FALSE(h->enabled(D::SurveySpeed));
}

// A slot whose mode changed elsewhere is the sonar facade's to bring back; the page shows the
// slots and commands nothing.
TEST_F(DashelTest, ASlotWhoseModeChangedElsewhereIsShownAndLeftToTheFacade) {
    ControlBarPageWidget& w = make(22);
    // Puts slot 1 into high speed while slot 2 stays in high definition, a mix that a click on
    // this type would not produce.
    h->sonar.slot(1).PulseMode = 1;
    h->sonar.slot(1).AutoPulseLimit = 3;
    h->sonar.slot(2).PingRate = 200;
    // Counted after make(), so that only requests sent by the refresh below could change it.
    const size_t asks = h->sonar.asks.size();
    w.refresh();
    EXPECT_EQ(h->sonar.asks.size(), asks);
    EXPECT_EQ(h->sonar.slot(1).PulseMode, 1);
    // The new range shows that the refresh did read the slots, so the unchanged request count is
    // not due to an idle refresh.
    EXPECT_EQ(h->text(D::HighRange), "200");
}

TEST_F(DashelTest, TransmitBoxesClearTheirPulseCountAndAutomaticSelectionGreysAllButTheList) {
    ControlBarPageWidget& w = make(22);
    w.page().setPulseCount(2, 0);
    w.page().setPulseCount(3, 1);
    w.refresh();
    EXPECT_EQ(h->text(D::HighPulses), "3");
    // Clears the high count alone: 3 becomes 0 while the low frequency keeps its 2.
    h->click(D::HighOn);
    EXPECT_EQ(h->sonar.transmit.pingFlags(), 2u);
    EXPECT_EQ(h->disk.calls, std::vector<std::string>{"stop"});
    w.refresh();
    EXPECT_EQ(h->text(D::HighPulses), "0");
    EXPECT_EQ(h->text(D::LowPulses), "2");

    // Set on slot 2 alone, yet it greys the controls of both frequencies and the mode radios as
    // well.
    h->sonar.slot(2).PulseReselect = -1;
    h->sonar.slot(2).AutoPulseLimit = 3;  // high speed: the list is in use
    w.refresh();
    for (int id : {D::LowOn, D::HighOn, D::LowRange, D::HighRange, D::LowSpin, D::HighSpin, D::HighDefinition, D::HighSpeed})
        EXPECT_FALSE(h->enabled(id)) << id;
    EXPECT_TRUE(h->enabled(D::SurveySpeed));
}

TEST_F(DashelTest, AnUnknownSurveySpeedBecomesNotUsed) {
    // Built by hand instead of with make(), because the odd limit must be in the slot before the
    // page is made. The list has no entry for 9, so the slot itself is set to 0 and the list shows
    // the matching entry.
    h = std::make_unique<test::PageHarness>(22);
    h->sonar.slot(2).MultiPulseLimit = 9;
    ControlBarPageWidget& w = h->make<transmitDashelMPPropPage>(ControlPageId::TransmitDashelMP, transmitDashelMPLayout());
    w.refresh();
    EXPECT_EQ(h->sonar.slot(2).MultiPulseLimit, 0);
    EXPECT_EQ(h->list(D::SurveySpeed)->currentText(), "   Not Used ");
    EXPECT_EQ(h->control(D::HighSpeed)->toolTip(), "High Speed Survey");
}

}  // namespace
}  // namespace qv
