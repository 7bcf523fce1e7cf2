// The sub-bottom transmit pages in their windows, offscreen: the pulse lists and the main
// frame's permission to transmit as the pages show it (the sonar facade switches the
// sub-bottom off), the ping-rate ladder, the transmit level stored at each click, the
// multi-ping mode, and the actual-rate texts.

#include <gtest/gtest.h>

#include <memory>

#include "pages/PageLayout.h"
#include "display/window/ControlBarComposition.h"
#include "pages/proppageTransmitSAS.h"
#include "pages/proppageTransmitSB.h"
#include "pages/proppageTransmitSBPP.h"
#include "platform/Clock.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using S = proppageTransmitSB;

PulseEntry pulse(const char* name, const char* description) {
    PulseEntry e{};
    setFixedText(e.name, name);
    setFixedText(e.description, description);
    return e;
}

// The page on type 75 with a three-pulse list, and the main frame's pulse selection flag
// behind "Transmit On" (the hydrophone selection settled).
class SubBottomPageTest : public ::testing::Test {
protected:
    SubBottomPageTest() : SubBottomPageTest(75) {}
    explicit SubBottomPageTest(int systemType) : h(systemType) {
        h.sonar.pulses[0] = std::make_shared<const PulseList>(PulseList{
            pulse("P1", "1-4 kHz 20 ms"), pulse("P2", "2-8 kHz 10 ms"), pulse("P3", "")});
        h.sonar.slot(0).PingRate = 4;
        setFixedText(h.sonar.slot(0).Pulse, "P2");
        context.setPulseSelectionValid = [this](bool valid) { pulseValid = valid; };
        context.transmitAllowed = [this] { return pulseValid; };
        context.applySubBottomLayout = [this] { ++layouts; };
    }
    template <class Page>
    ControlBarPageWidget& make(const ui::FormLayout& layout, ControlPageId id = ControlPageId::TransmitSB) {
        return h.make<Page>(id, layout, context);
    }
    ControlBarPageWidget& makeSB() { return make<proppageTransmitSB>(transmitSBLayout()); }

    test::PageHarness h;
    ControlPageContext context;
    bool pulseValid = false;
    int layouts = 0;
};

TEST_F(SubBottomPageTest, ThePulseListSelectsTheConfiguredPulseAndAllowsTransmitting) {
    makeSB();
    EXPECT_FALSE(h.control(S::Meter)->isVisible()) << "hidden until the first refresh";
    h.refresh();
    EXPECT_TRUE(h.control(S::Meter)->isVisible());
    QComboBox* list = h.list(S::PrimaryPulse);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "1-4 kHz 20 ms");
    EXPECT_EQ(list->itemText(2), "P3") << "a pulse without a description shows its name";
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(pulseValid);
    h.refresh();
    EXPECT_TRUE(h.enabled(S::TransmitOn));

    h.click(S::TransmitOn);
    EXPECT_EQ(h.sonar.slot(0).SonarOn, 1);
    EXPECT_EQ(h.disk.calls, std::vector<std::string>{"stop"}) << "transmitting stops playback";

    // A pulse chosen in the list is stored whole.
    h.choose(S::PrimaryPulse, 2);
    EXPECT_EQ(fixedText(h.sonar.slot(0).Pulse), "P3");
    const size_t asks = h.sonar.asks.size();
    h.choose(S::PrimaryPulse, 2);
    EXPECT_EQ(h.sonar.asks.size(), asks) << "the pulse in force changes nothing";
}

TEST_F(SubBottomPageTest, AConfiguredPulseMissingFromTheListSwitchesTransmitOff) {
    h.sonar.slot(0).SonarOn = 1;
    pulseValid = true;
    makeSB();
    h.refresh();
    ASSERT_TRUE(pulseValid);
    ASSERT_EQ(h.sonar.slot(0).SonarOn, 1);

    // The sonar reports a list without the configured pulse.
    h.sonar.pulses[0] = std::make_shared<const PulseList>(PulseList{pulse("P1", "one")});
    h.widget->fillPulseList();
    EXPECT_FALSE(pulseValid);
    EXPECT_EQ(h.list(S::PrimaryPulse)->currentIndex(), -1);
    const size_t asks = h.sonar.asks.size();
    h.refresh();
    EXPECT_EQ(h.sonar.asks.size(), asks) << "the facade switches it off; the page only shows it";
    EXPECT_FALSE(h.enabled(S::TransmitOn));
    EXPECT_FALSE(h.check(S::TransmitOn)->isChecked());

    // Choosing an offered pulse makes transmitting possible again.
    h.choose(S::PrimaryPulse, 0);
    h.refresh();
    EXPECT_TRUE(pulseValid);
    h.refresh();
    EXPECT_TRUE(h.enabled(S::TransmitOn));
}

// The tab never shown: the displays window's hidden tick keeps the pulse selection behind the
// toolbar's sub-bottom button following the configured pulse, and never commands the sonar.
TEST_F(SubBottomPageTest, HiddenThePageFollowsTheConfiguredPulse) {
    makeSB();
    h.widget->hide();
    const size_t asks = h.sonar.asks.size();
    h.widget->refreshWhileHidden();
    EXPECT_TRUE(pulseValid);
    EXPECT_EQ(h.list(S::PrimaryPulse)->currentIndex(), 1);
    setFixedText(h.sonar.slot(0).Pulse, "gone");
    h.widget->refreshWhileHidden();
    EXPECT_FALSE(pulseValid);
    EXPECT_EQ(h.list(S::PrimaryPulse)->currentIndex(), -1);
    setFixedText(h.sonar.slot(0).Pulse, "P3");
    h.widget->refreshWhileHidden();
    EXPECT_TRUE(pulseValid);
    EXPECT_EQ(h.list(S::PrimaryPulse)->currentIndex(), 2);
    EXPECT_EQ(h.sonar.asks.size(), asks);
}

// The tab never shown while the toolbar switched the sub-bottom on (the page's box knows
// nothing of it): a list without the configured pulse withdraws the permission at the hidden
// tick (the facade then switches the sub-bottom off, the page commands nothing), and the box
// the tab shows later is off and greyed.
TEST_F(SubBottomPageTest, HiddenAPulseMissingFromTheListWithdrawsThePermission) {
    makeSB();
    h.widget->hide();
    h.widget->refreshWhileHidden();
    ASSERT_TRUE(pulseValid);
    h.sonar.slot(0).SonarOn = 1;  // the toolbar's "Sub-Bottom On\Off"
    const size_t asks = h.sonar.asks.size();
    setFixedText(h.sonar.slot(0).Pulse, "gone");
    h.widget->refreshWhileHidden();
    EXPECT_FALSE(pulseValid);
    EXPECT_EQ(h.sonar.asks.size(), asks);
    h.sonar.slot(0).SonarOn = 0;  // the facade's switch-off
    h.widget->show();
    h.refresh();
    EXPECT_FALSE(h.enabled(S::TransmitOn));
    EXPECT_FALSE(h.check(S::TransmitOn)->isChecked());
}

TEST_F(SubBottomPageTest, APulseNameFillingItsWholeFieldIsFoundAndKeptWhole) {
    PulseEntry full{};
    std::memset(full.name, 'N', sizeof full.name);  // no NUL
    h.sonar.pulses[0] = std::make_shared<const PulseList>(PulseList{pulse("P1", "one"), full});
    makeSB();
    h.refresh();
    h.choose(S::PrimaryPulse, 1);
    EXPECT_EQ(fixedText(h.sonar.slot(0).Pulse).size(), sizeof full.name);
    h.refresh();
    EXPECT_EQ(h.list(S::PrimaryPulse)->currentIndex(), 1);
    EXPECT_TRUE(pulseValid);
}

TEST_F(SubBottomPageTest, ThePingRateLadderAndItsBounds) {
    h.sonar.slot(0).PingRate = 0.1f;
    makeSB();
    for (const char* expected : {"0.20", "0.40", "0.80", "1.00", "2.00", "3.00"}) {
        h.up(S::RateSpin);
        EXPECT_EQ(h.text(S::Rate), expected);
    }
    h.sonar.slot(0).PingRate = 49;
    h.up(S::RateSpin);
    h.up(S::RateSpin);
    EXPECT_EQ(h.text(S::Rate), "50.00");
    h.sonar.slot(0).PingRate = 2;
    for (const char* expected : {"1.00", "0.50", "0.25", "0.12", "0.10", "0.10"}) {
        h.down(S::RateSpin);
        EXPECT_EQ(h.text(S::Rate), expected);
    }
    EXPECT_FLOAT_EQ(SubBottomTransmitPage::rateStep(4, 1), 3);
    EXPECT_FLOAT_EQ(SubBottomTransmitPage::rateStep(0.25f, 1), 0.125f);

    h.enter(S::Rate, "80");
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PingRate, 50);
    EXPECT_EQ(h.text(S::Rate), "50.00");
    h.enter(S::Rate, "0");
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PingRate, 0.1f);
    EXPECT_EQ(h.sonar.slot(0).RangeOrRate, 0);

    h.enter(S::Delay, "20000");
    EXPECT_FLOAT_EQ(h.sonar.slot(0).ADCDelay, 10000);
    EXPECT_EQ(h.text(S::Delay), " 10000");
    h.up(S::DelaySpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(0).ADCDelay, 10000);
    h.down(S::SizeSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(0).ADCDepth, 0);
    h.up(S::SizeSpin);
    EXPECT_EQ(h.text(S::Size), "     1");
}

TEST_F(SubBottomPageTest, RangeModeGreysThePingRate) {
    h.sonar.slot(0).RangeOrRate = 1;
    makeSB();
    h.refresh();
    EXPECT_EQ(h.text(S::RateLabel), "Ping Range (Meters):");
    EXPECT_FALSE(h.enabled(S::Rate));
    EXPECT_FALSE(h.enabled(S::RateSpin));
    h.sonar.slot(0).RangeOrRate = 0;
    h.sonar.slot(0).PingRate = 5;  // a change elsewhere reloads the page
    h.refresh();
    EXPECT_EQ(h.text(S::RateLabel), "Ping Rate (Hz):");
    EXPECT_TRUE(h.enabled(S::Rate));
}

// Each click of the level spin is stored as it is made, with no refresh (a tab switched at
// once leaves nothing unstored); the facade sends a run of them as one change.
TEST_F(SubBottomPageTest, EachLevelClickIsStoredAsItIsMade) {
    for (float& p : h.sonar.slot(0).PulsePower) p = 50;
    makeSB();
    h.refresh();
    for (int i = 0; i < 3; ++i) h.up(S::LevelSpin);
    EXPECT_EQ(h.text(S::Level), " 53");
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(h.sonar.slot(0).PulsePower[i], 53);
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PulsePower[4], 50);
    h.down(S::LevelSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PulsePower[0], 52);
    for (int i = 0; i < 60; ++i) h.up(S::LevelSpin);
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PulsePower[0], 100) << "bounded";

    // A typed level goes at once, clamped.
    h.enter(S::Level, "150");
    EXPECT_FLOAT_EQ(h.sonar.slot(0).PulsePower[3], 100);
    EXPECT_EQ(h.text(S::Level), "100");
}

TEST_F(SubBottomPageTest, MultipingModeGreysTheTimingAndTellsThePulsesInWater) {
    h.pingPeriods[0] = 250;
    makeSB();
    h.refresh();
    EXPECT_EQ(h.text(S::ActualRate), "Actual Rate (Hz): 4.00");
    EXPECT_TRUE(h.enabled(S::PrimaryPulse));

    h.multipingMode = 1;
    h.pulsesInWater = 3;
    h.refresh();
    EXPECT_EQ(h.text(S::Delay), "------");
    EXPECT_EQ(h.text(S::Size), "------");
    for (int id : {int(S::PrimaryPulse), int(S::Rate), int(S::Delay), int(S::Size), int(S::RateSpin),
                   int(S::DelaySpin), int(S::SizeSpin)})
        EXPECT_FALSE(h.enabled(id)) << id;
    EXPECT_EQ(h.text(S::ActualRate), "Actual Rate (Hz): 4.00, 3 Pulses in Water");
    h.pulsesInWater = 1;
    h.refresh();
    EXPECT_EQ(h.text(S::ActualRate), "Actual Rate (Hz): 4.00, 1 Pulse in Water");
    h.pulsesInWater = 0;
    h.refresh();
    EXPECT_EQ(h.text(S::ActualRate), "Actual Rate (Hz): 4.00, Multipulse Error");

    h.multipingMode = 0;
    h.refresh();
    EXPECT_EQ(h.text(S::Delay), "     0");
    EXPECT_TRUE(h.enabled(S::Size));
    EXPECT_TRUE(h.enabled(S::PrimaryPulse));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

using PP = proppageTransmitSBPP;

class TwoPulsePageTest : public SubBottomPageTest {
protected:
    TwoPulsePageTest() : SubBottomPageTest(48) {
        setFixedText(h.sonar.slot(0).Pulse, "P1");
        setFixedText(h.sonar.slot(0).AlternatePulse, "P2");
    }
    ControlBarPageWidget& makeSBPP() { return make<proppageTransmitSBPP>(transmitSBPPLayout(), ControlPageId::TransmitSBPP); }
    QStringList items(int id) {
        QStringList out;
        for (int i = 0; i < h.list(id)->count(); ++i) out << h.list(id)->itemText(i);
        return out;
    }
};

TEST_F(TwoPulsePageTest, PrimaryAndSecondaryListsSwapRatherThanDouble) {
    makeSBPP();
    h.refresh();
    EXPECT_EQ(h.control(PP::SecondaryPulse)->toolTip(), "Select Secondary Transmit Pulse");
    EXPECT_EQ(h.control(PP::LevelSpin)->toolTip(), "Set Transmit Level   Reduces amount of energy in the water");
    EXPECT_EQ(items(PP::PrimaryPulse), (QStringList{"1-4 kHz 20 ms", "2-8 kHz 10 ms", "P3"}));
    EXPECT_EQ(items(PP::SecondaryPulse), (QStringList{"2-8 kHz 10 ms", "P3", "No Pulse"}));
    EXPECT_EQ(h.list(PP::PrimaryPulse)->currentIndex(), 0);
    EXPECT_EQ(h.list(PP::SecondaryPulse)->currentIndex(), 0);
    EXPECT_TRUE(pulseValid);

    // The secondary pulse chosen as primary: primary, and the secondary has none.
    h.choose(PP::PrimaryPulse, 1);
    EXPECT_EQ(fixedText(h.sonar.slot(0).Pulse), "P2");
    EXPECT_EQ(fixedText(h.sonar.slot(0).AlternatePulse), "");
    h.refresh();
    EXPECT_EQ(items(PP::SecondaryPulse), (QStringList{"1-4 kHz 20 ms", "P3", "No Pulse"}));
    EXPECT_EQ(h.list(PP::SecondaryPulse)->currentIndex(), 2);
    EXPECT_EQ(h.list(PP::PrimaryPulse)->currentIndex(), 1);

    const int before = layouts;
    h.choose(PP::SecondaryPulse, 1);
    EXPECT_EQ(fixedText(h.sonar.slot(0).AlternatePulse), "P3");
    EXPECT_EQ(layouts, before + 1) << "the sub-bottom displays follow the second pulse";
    h.refresh();
    h.choose(PP::SecondaryPulse, 2);
    EXPECT_EQ(fixedText(h.sonar.slot(0).AlternatePulse), "") << "\"No Pulse\"";
}

TEST_F(TwoPulsePageTest, TheSecondChannelPingingShowsBothRates) {
    h.pingPeriods = {250, 500};
    makeSBPP();
    h.refresh();
    EXPECT_EQ(h.text(PP::ActualRate), "Actual Rate (Hz): 4.00 / 2.00");
    EXPECT_TRUE(h.control(PP::PrimaryMeter)->isVisible());
    setFixedText(h.sonar.slot(0).AlternatePulse, "");
    h.refresh();
    EXPECT_EQ(h.text(PP::ActualRate), "Actual Rate (Hz): 4.00");
}

TEST_F(TwoPulsePageTest, APulseMissingFromTheListWithdrawsThePermission) {
    h.sonar.slot(0).SonarOn = 1;
    pulseValid = true;
    setFixedText(h.sonar.slot(0).Pulse, "gone");
    makeSBPP();
    const size_t asks = h.sonar.asks.size();
    h.refresh();
    EXPECT_FALSE(pulseValid);
    EXPECT_FALSE(h.enabled(PP::TransmitOn));
    EXPECT_EQ(h.sonar.asks.size(), asks) << "the facade switches it off; the page only shows it";
    h.sonar.slot(0).SonarOn = 0;  // the facade's switch-off
    h.refresh();
    EXPECT_FALSE(h.check(PP::TransmitOn)->isChecked());
}

// Hidden, the two-pulse page waits for the sonar's list, then follows the configured pulses
// (the displays re-laid out once for the new names, not at every tick).
TEST_F(TwoPulsePageTest, HiddenThePageFollowsTheConfiguredPulsesOnceTheListIsThere) {
    const PulseListSnapshot list = h.sonar.pulses[0];
    h.sonar.pulses[0] = nullptr;
    makeSBPP();
    h.widget->hide();
    h.widget->refreshWhileHidden();
    h.widget->refreshWhileHidden();
    EXPECT_FALSE(pulseValid);
    EXPECT_EQ(layouts, 0);
    h.sonar.pulses[0] = list;
    h.widget->refreshWhileHidden();
    EXPECT_TRUE(pulseValid);
    EXPECT_EQ(layouts, 1);
    h.widget->refreshWhileHidden();
    EXPECT_EQ(layouts, 1);
    h.sonar.slot(0).SonarOn = 1;  // switched on at the toolbar meanwhile
    setFixedText(h.sonar.slot(0).Pulse, "gone");
    h.widget->refreshWhileHidden();
    EXPECT_FALSE(pulseValid);
    EXPECT_EQ(h.list(PP::PrimaryPulse)->currentIndex(), -1);
}

class VehicleSubBottomPageTest : public SubBottomPageTest {
protected:
    VehicleSubBottomPageTest() : SubBottomPageTest(54) {}
};

TEST_F(VehicleSubBottomPageTest, BesideTheVehiclesPageItIsTheSubBottomControlWithoutMeters) {
    const ControlBarComposition composition = controlBarComposition(SystemType{54}, false);
    ASSERT_NE(composition.args(ControlPageId::TransmitSBPP), nullptr);
    EXPECT_EQ(composition.args(ControlPageId::TransmitSBPP)->title, "Sub-Bottom Control");
    EXPECT_EQ(controlBarComposition(SystemType{48}, false).args(ControlPageId::TransmitSBPP)->title, "Towfish Control");
    make<proppageTransmitSBPP>(transmitSBPPLayout(), ControlPageId::TransmitSBPP);
    h.refresh();
    for (int id : {int(PP::MeterGroup), int(PP::PrimaryMeter), int(PP::SecondaryMeter), int(PP::PrimaryPicture)})
        EXPECT_FALSE(h.control(id)->isVisible()) << id;
    EXPECT_TRUE(h.control(PP::PrimaryPulse)->isVisible());
}

using A = proppageTransmitSAS;

class SyntheticAperturePageTest : public SubBottomPageTest {
protected:
    SyntheticAperturePageTest() : SubBottomPageTest(12) {
        h.sonar.pulses[1] = h.sonar.pulses[0];
        setFixedText(h.sonar.slot(1).Pulse, "P1");
    }
};

TEST_F(SyntheticAperturePageTest, RangeLadderAndPulseChoice) {
    h.sonar.slot(1).PingRate = 130;
    make<proppageTransmitSAS>(transmitSASLayout(), ControlPageId::TransmitSAS);
    h.up(A::RangeSpin);
    EXPECT_EQ(h.text(A::Range), "150");
    EXPECT_EQ(h.sonar.slot(1).RangeOrRate, 1);
    h.sonar.slot(1).PingRate = 130;
    h.down(A::RangeSpin);
    EXPECT_EQ(h.text(A::Range), "125");
    h.sonar.slot(1).PingRate = 1400;
    h.up(A::RangeSpin);
    EXPECT_EQ(h.text(A::Range), "1500");
    h.enter(A::Range, "3000");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 1500);

    // The list is filled when the sonar reports one.
    h.widget->fillPulseList();
    EXPECT_EQ(h.list(A::Pulse)->currentIndex(), 0);
    EXPECT_TRUE(pulseValid);
    h.choose(A::Pulse, 1);
    EXPECT_EQ(fixedText(h.sonar.slot(1).Pulse), "P2");
    EXPECT_EQ(h.calibrationQueries, 1);

    // The permission greys the box but never switches the sonar off.
    h.click(A::SonarOn);
    EXPECT_EQ(h.sonar.slot(1).SonarOn, 1);
    pulseValid = false;
    h.refresh();
    EXPECT_FALSE(h.enabled(A::SonarOn));
    EXPECT_EQ(h.sonar.slot(1).SonarOn, 1);
}

}  // namespace
}  // namespace qv
