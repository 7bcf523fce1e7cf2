// The heave and one-PPS dialogs without their windows: what they show for the link and for
// what the sonar reported, and what a click sends.

#include <gtest/gtest.h>

#include "core/app/FrameTraits.h"
#include "dialogs/sonar/SonarHeaveInversion.h"
#include "dialogs/sonar/SonarOnePPS.h"
#include "tests/dialogs/sonar/FakeSonarOptions.h"

namespace qv {
namespace {

// Both dialogs use the same status id. The result of find is dereferenced unchecked, so the form
// passed in must contain that control.
std::string status(const ui::FormModel& m) { return m.find(kSonarOptionStatus)->text; }

TEST(SonarHeaveTest, ShowsWhatTheSonarReportedAndSendsTheCheck) {
    test::FakeSonarOptions sonar;
    SonarHeaveInversion heave(sonar);
    // The reference is kept across all refreshes below, which relies on refresh updating the
    // control in place and not rebuilding it.
    const ui::FormControl& check = *heave.find(SonarHeaveInversion::kInvert);
    struct Case {
        int32_t link, reported;
        std::string status;
        bool shown;
        int value;
    };
    // The link is judged first: with link word 0 even a valid report of 1 shows "Sonar Not
    // Connected". On a working link only 0 and 1 are accepted reports, so both -1 and 7 ask for
    // the upgrade and hide the check box. The link words 1 and 3 count as connected, 0 and 4 do
    // not.
    const Case cases[] = {
        {0, 1, "Sonar Not Connected", false, 0},
        {1, -1, "Sonar software upgrade required. Please contact Pelworth.", false, 0},
        {1, 7, "Sonar software upgrade required. Please contact Pelworth.", false, 0},
        {1, 1, "", true, 1},
        {3, 0, "", true, 0},
        {4, 0, "Sonar Not Connected", false, 0},
    };
    for (const Case& c : cases) {
        sonar.linkWord = c.link;
        sonar.heave = c.reported;
        heave.refresh();
        EXPECT_EQ(status(heave), c.status) << c.link << " " << c.reported;
        EXPECT_EQ(check.visible, c.shown);
        EXPECT_EQ(check.enabled, c.shown);
        // The value is compared only while the box is shown; nothing is promised about a hidden
        // one.
        if (c.shown) { EXPECT_EQ(check.value, c.value); }
    }
    sonar.linkWord = 5;
    sonar.heave = 0;
    heave.refresh();
    // The new state must be entered before the click, because the click sends the state the box
    // then has. Entering it sends nothing: two pairs of calls leave two log lines.
    heave.enterState(SonarHeaveInversion::kInvert, 1);
    heave.click(SonarHeaveInversion::kInvert);
    heave.enterState(SonarHeaveInversion::kInvert, 0);
    heave.click(SonarHeaveInversion::kInvert);
    EXPECT_EQ(sonar.log, (std::vector<std::string>{"heave 1", "heave 0"}));
    EXPECT_EQ(heave.toolTip(SonarHeaveInversion::kInvert), "Set Sonar Heave Inversion");
}

TEST(SonarOnePpsTest, ThreeChoicesSendTheirEdge) {
    test::FakeSonarOptions sonar;
    SonarOnePPS pps(sonar, frameTraits(SystemType{75}).sonarOptions.twoChoiceOnePps);
    ASSERT_FALSE(pps.twoChoices());
    // The sonar already reports edge 2, yet without a link all three radios stay hidden.
    sonar.linkWord = 0;
    sonar.onePps = 2;
    pps.refresh();
    EXPECT_EQ(status(pps), "Sonar Not Connected");
    for (int id : {SonarOnePPS::kDisabled, SonarOnePPS::kRising, SonarOnePPS::kFalling})
        EXPECT_FALSE(pps.find(id)->visible) << id;
    sonar.linkWord = 1;
    pps.refresh();
    EXPECT_EQ(status(pps), "");
    // Report 2 selects the falling radio and must leave the rising one clear, as the radios
    // exclude each other.
    EXPECT_EQ(pps.find(SonarOnePPS::kFalling)->value, 1);
    EXPECT_EQ(pps.find(SonarOnePPS::kRising)->value, 0);
    EXPECT_TRUE(pps.find(SonarOnePPS::kFalling)->visible);
    EXPECT_EQ(pps.find(SonarOnePPS::kRising)->text, "1 PPS Rising Edge");
    sonar.onePps = -1;
    pps.refresh();
    EXPECT_EQ(status(pps), "Sonar software upgrade required. Please contact Pelworth.");
    EXPECT_FALSE(pps.find(SonarOnePPS::kDisabled)->visible);
    // The radios are hidden at this point, but the model still sends on a click: 0 for disabled, 1
    // for rising and 2 for falling.
    for (int id : {SonarOnePPS::kDisabled, SonarOnePPS::kRising, SonarOnePPS::kFalling}) pps.click(id);
    EXPECT_EQ(sonar.log, (std::vector<std::string>{"onePps 0", "onePps 1", "onePps 2"}));
}

TEST(SonarOnePpsTest, TwoChoiceFormLabelsTheRisingRadioFallingAndSendsOne) {
    // Types 43 to 46 have the two-choice form; 47 is the first type past that range.
    for (int type : {43, 44, 45, 46}) EXPECT_TRUE(frameTraits(SystemType{type}).sonarOptions.twoChoiceOnePps) << type;
    EXPECT_FALSE(frameTraits(SystemType{47}).sonarOptions.twoChoiceOnePps);
    test::FakeSonarOptions sonar;
    sonar.onePps = 1;
    SonarOnePPS pps(sonar, frameTraits(SystemType{44}).sonarOptions.twoChoiceOnePps);
    pps.refresh();
    // In this form the rising control carries the falling caption and tool tip but keeps its code:
    // report 1 selects it and a click sends 1. The control with the falling id stays hidden, so
    // the id must not be read as the edge shown to the user.
    EXPECT_EQ(pps.find(SonarOnePPS::kRising)->text, "1 PPS Falling Edge");
    EXPECT_TRUE(pps.find(SonarOnePPS::kRising)->visible);
    EXPECT_EQ(pps.find(SonarOnePPS::kRising)->value, 1);
    EXPECT_FALSE(pps.find(SonarOnePPS::kFalling)->visible);
    EXPECT_EQ(pps.toolTip(SonarOnePPS::kRising), "Enable One PPS Handling on the Falling Edge");
    pps.click(SonarOnePPS::kRising);
    EXPECT_EQ(sonar.log, std::vector<std::string>{"onePps 1"});
}

}  // namespace
}  // namespace qv
