// The three-frequency side-scan transmit pages in their windows, offscreen: at most two
// frequencies on, the range ladders and bounds, the rate slider of the type's row, and what
// each model shows.

#include <gtest/gtest.h>

#include <QSlider>

#include "pages/PageLayout.h"
#include "pages/ThreeFrequencyPages.h"
#include "tests/pages/PageHarness.h"

namespace qv {
namespace {

using T = ThreeFrequencyPage;

// The cast gives null for a control that is not a QSlider, and the callers use the result without
// a check, so pass only the ids of sliders.
QSlider* slider(test::PageHarness& h, int id) {
    return qobject_cast<QSlider*>(h.control(id));
}

TEST(ThreeFrequencyPage, AtMostTwoFrequenciesTransmit) {
    test::PageHarness h(57);
    h.make<transmitWendrik_3PropPage>(ControlPageId::TransmitWendrik3, transmitWendrik3Layout());
    h.refresh();
    h.click(T::LowOn);
    h.click(T::HighOn);
    // One bit per frequency, the lowest first: low is 1 and high is 2, which gives 3. Low with
    // very high further down gives 1 + 4 = 5.
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 3u);
    // The click alone must grey the third box. The refresh that follows must come to the same
    // answer from the settings and not enable it again.
    EXPECT_FALSE(h.enabled(T::VeryHighOn));
    EXPECT_TRUE(h.enabled(T::LowOn));
    h.refresh();
    EXPECT_FALSE(h.enabled(T::VeryHighOn));
    h.click(T::HighOn);
    // Slots 1, 2 and 3 hold the low, high and very high rows. Switching one off brings the count
    // below two, so the greyed box is free at once.
    EXPECT_EQ(h.sonar.slot(2).SonarOn, 0);
    EXPECT_TRUE(h.enabled(T::VeryHighOn));
    h.click(T::VeryHighOn);
    EXPECT_EQ(h.sonar.transmit.pingFlags(), 5u);
    EXPECT_FALSE(h.enabled(T::HighOn));
    h.refresh();
    EXPECT_FALSE(h.enabled(T::HighOn));
}

TEST(ThreeFrequencyPage, SettingsWithAllThreeOnLeaveEveryBoxEnabled) {
    test::PageHarness h(75);
    // Set straight in the settings, because clicks on the page cannot reach this state. With three
    // on, a greyed box could not be switched off, so all of them stay enabled.
    for (int s : {1, 2, 3}) h.sonar.slot(s).SonarOn = 1;
    h.make<transmitNemtor_3PropPage>(ControlPageId::TransmitNemtor3, transmitNemtor3Layout());
    h.refresh();
    for (int id : {int(T::LowOn), int(T::HighOn), int(T::VeryHighOn)}) {
        EXPECT_TRUE(h.enabled(id)) << id;
        EXPECT_TRUE(h.check(id)->isChecked()) << id;
    }
    // Switched on elsewhere: the page follows at its refresh.
    h.sonar.slot(3).SonarOn = 0;
    // Two are left on, so the usual limit holds again and the box that is off turns grey.
    h.refresh();
    EXPECT_FALSE(h.check(T::VeryHighOn)->isChecked());
    EXPECT_FALSE(h.enabled(T::VeryHighOn));
    EXPECT_TRUE(h.enabled(T::LowOn));
}

TEST(ThreeFrequencyPage, RangeLaddersAndBounds) {
    // One step of the high row's spin: the stored range it starts from, the direction, and the
    // text the box shows afterwards.
    struct Case {
        int systemType;
        float from;
        bool up;
        const char* shown;
    };
    // The ends hold: 5 stays 5 going down and 1000 stays 1000 going up. A value close to a rung
    // counts as that rung: 600.05 steps down to 400, not 600, and 9.95 steps up to 15, not 10.
    // From 4, types 57 and 69 go to 10 while type 75 stops at 5.
    const Case cases[] = {
        {57, 150, true, "200"},  {57, 150, false, "100"}, {57, 5, false, "5"},     {57, 1000, true, "1000"},
        {57, 600.05f, true, "1000"}, {57, 600.05f, false, "400"}, {57, 4, true, "10"}, {69, 4, true, "10"},
        {75, 4, true, "5"},      {75, 9.95f, true, "15"},
    };
    for (const Case& c : cases) {
        test::PageHarness h(c.systemType);
        // The range lives in PingRate. It is stored before the page is made, so the step starts
        // from it without a refresh.
        h.sonar.slot(2).PingRate = c.from;
        if (c.systemType == 75) h.make<transmitNemtor_3PropPage>(ControlPageId::TransmitNemtor3, transmitNemtor3Layout());
        else if (c.systemType == 69) h.make<transmitGantorBPropPage>(ControlPageId::TransmitGantorB, transmitGantorBLayout());
        else h.make<transmitWendrik_3PropPage>(ControlPageId::TransmitWendrik3, transmitWendrik3Layout());
        if (c.up) h.up(T::HighSpin);
        else h.down(T::HighSpin);
        EXPECT_EQ(h.text(T::HighRange), c.shown) << c.systemType << " from " << c.from << (c.up ? " up" : " down");
        // Expected in each case, also where the range is already at the end of its ladder and does
        // not move.
        EXPECT_EQ(h.sonar.slot(2).RangeOrRate, 1);
    }
    test::PageHarness h(69);
    h.make<transmitGantorBPropPage>(ControlPageId::TransmitGantorB, transmitGantorBLayout());
    // Typed values are held to bounds and need not be rungs: 1600 is stored as 1500 in the very
    // high row, and 1 as 5 in the low row.
    h.enter(T::VeryHighRange, "1600");
    EXPECT_FLOAT_EQ(h.sonar.slot(3).PingRate, 1500);
    h.enter(T::LowRange, "1");
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRate, 5);
    EXPECT_EQ(h.text(T::LowRange), "5");
    // Counted after the valid entries, so a difference can only come from the text that is not a
    // number. That text must ask nothing and give way to the value in force.
    const size_t asks = h.sonar.asks.size();
    h.enter(T::LowRange, "abc");
    EXPECT_EQ(h.text(T::LowRange), "5");
    EXPECT_EQ(h.sonar.asks.size(), asks);
}

TEST(ThreeFrequencyPage, TheTypesSliderSlowsItsRow) {
    test::PageHarness h(58);
    // A divisor of 1 is the full rate. The percentage is 100 divided by the divisor, so the row
    // starts at 100.
    for (int s : {1, 2, 3}) h.sonar.slot(s).PingRateDivisor = 1;
    h.make<transmitWendrik_3PropPage>(ControlPageId::TransmitWendrik3, transmitWendrik3Layout());
    h.refresh();
    EXPECT_TRUE(h.control(T::HighSlider)->isVisible());
    EXPECT_TRUE(h.control(T::HighPercent)->isVisible());
    EXPECT_FALSE(h.control(T::LowSlider)->isVisible());
    EXPECT_FALSE(h.control(T::VeryHighSlider)->isVisible());
    EXPECT_EQ(h.text(T::HighPercent), "100");
    EXPECT_TRUE(h.control(T::LowDuration)->isVisible());
    EXPECT_EQ(h.control(T::HighSlider)->toolTip(), "Slow High Frequency Transmit Rate");

    // The divisor is 1 + position / 20. A single step moves two positions, giving 1.1, and a page
    // step moves five, which leads to position 7.
    slider(h, T::HighSlider)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRateDivisor, 1.1f);
    slider(h, T::HighSlider)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(slider(h, T::HighSlider)->value(), 7);
    // Dragged to its end: the position stays within 60.
    slider(h, T::HighSlider)->setSliderPosition(64);
    EXPECT_EQ(slider(h, T::HighSlider)->value(), 60);
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRateDivisor, 4.0f);
    // The slider writes only the slot of its own row.
    EXPECT_FLOAT_EQ(h.sonar.slot(1).PingRateDivisor, 1.0f);
    h.refresh();
    // After the refresh the three percentages agree, although slot 1 still holds a divisor of 1:
    // they are taken from the row that has the slider, 100 / 4 = 25.
    for (int id : {int(T::LowPercent), int(T::HighPercent), int(T::VeryHighPercent)}) EXPECT_EQ(h.text(id), "25") << id;

    // The same step sizes downwards: 60 - 5 = 55, then 55 - 2 = 53, and 1 + 53 / 20 = 3.65.
    slider(h, T::HighSlider)->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(slider(h, T::HighSlider)->value(), 55);
    slider(h, T::HighSlider)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(slider(h, T::HighSlider)->value(), 53);
    EXPECT_FLOAT_EQ(h.sonar.slot(2).PingRateDivisor, 3.65f);
}

TEST(ThreeFrequencyPage, BesideTheVehiclesSubBottomPageOnlyTheRowsShow) {
    test::PageHarness h(55);
    h.make<transmitWendrik_3PropPage>(ControlPageId::TransmitWendrik3, transmitWendrik3Layout());
    h.refresh();
    // The switch, range and spin of the rows stay, while the pulse details, the levels and the
    // rate controls are hidden.
    for (int id : {int(T::HighOn), int(T::HighRange), int(T::LowSpin)}) EXPECT_TRUE(h.control(id)->isVisible()) << id;
    for (int id : {int(T::LowStart), int(T::HighDuration), int(T::VeryHighPortLevel), int(T::FirstUnitLabel),
                   int(T::HighSlider), int(T::HighPercent), int(T::HighRateLabel)})
        EXPECT_FALSE(h.control(id)->isVisible()) << id;
}

TEST(ThreeFrequencyPage, MetersPerModel) {
    test::PageHarness h(69);
    ControlBarPageWidget& w = h.make<transmitGantorBPropPage>(ControlPageId::TransmitGantorB, transmitGantorBLayout());
    // Levels are numbered by frequency and then by side, port first: 5 is very high starboard, and
    // 1 in the second half of the test is low starboard. Frequency ranges and durations take the
    // frequency alone, 0 to 2.
    w.page().setSignalLevel(1234, 5);
    w.page().setFrequencyRange(0, 410, 2);
    w.page().setPulseDuration(0.5f, 1);
    h.refresh();
    // The padding is part of the text: a level is five wide with three spaces after it, a
    // frequency or duration five wide with one.
    EXPECT_EQ(h.text(T::VeryHighStarboardLevel), " 1234   ");
    EXPECT_EQ(h.text(T::VeryHighEnd), "410.0 ");
    EXPECT_EQ(h.text(T::HighDuration), " 0.50 ");

    test::PageHarness n(66);
    ControlBarPageWidget& nw = n.make<transmitNemtor_3PropPage>(ControlPageId::TransmitNemtor3, transmitNemtor3Layout());
    nw.page().setFrequencyRange(0, 410, 2);  // both must be above zero
    nw.page().setFrequencyRange(100, 110, 0);
    nw.page().setSignalLevel(7, 1);
    n.refresh();
    // The range starting at 0 was refused, so the meter still shows zero. The page for type 69
    // above accepts the same call and shows 410.
    EXPECT_EQ(n.text(T::NemtorVeryHighEnd), "  0.0 ");
    EXPECT_EQ(n.text(T::NemtorLowEnd), "110.0 ");
    EXPECT_EQ(n.text(T::NemtorLowStarboard), "    7   ");
}

}  // namespace
}  // namespace qv
