// "Configure Layback" without its window: the three lists and what they store, the boxes'
// enabling, clamping and refusing, the step arrows, and the survey edition's units.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "common/survey/SurveyUnits.h"
#include "dialogs/navigation/LaybackConfiguration.h"
#include "dialogs/navigation/NavOffsetsConfig.h"
#include "tests/dialogs/navigation/NavigationDialogFixture.h"

namespace qv {
namespace {

namespace c = laybackctl;

// Drives the layback dialog through its model calls and checks the result in three places: the
// control's text and state, the general settings, and the navigation settings block. Cable out,
// depth, layback and the catenary factor live in the general settings, the towpoint offsets in the
// navigation block. A test usually sets the stored values first, opens the dialog, acts on it, and
// then reads both sides. System type 62 makes the dialog use the active survey's units, while type
// 1 stays with metres.
constexpr int kSurveyEdition = 62;

// Holds one dialog at a time over the fixture's settings. open() has to run first, since the other
// helpers dereference the dialog without a check.
class LaybackConfigurationTest : public test::NavigationDialogFixture {
protected:
    // A second call replaces the dialog, so references to the earlier one or its controls must not
    // be used afterwards.
    LaybackConfiguration& open(int type = 1) {
        dialog = std::make_unique<LaybackConfiguration>(services(type));
        dialog->refresh();  // the first refresh fills the lists
        return *dialog;
    }
    const ui::FormControl& control(int id) const { return *dialog->find(id); }
    // Chooses the list item with this text, then lets the frame's refresh run.
    void choose(int list, const std::string& item) {
        // Inside this helper c is the control and hides the namespace alias c for the control ids;
        // selected() does the same.
        const ui::FormControl& c = control(list);
        const auto it = std::ranges::find(c.items, item);
        // A failed ASSERT returns from this helper alone; the calling test goes on with the old
        // selection.
        ASSERT_NE(it, c.items.end()) << item;
        // The dialog takes the position in the list, not the stored code; it translates the
        // position itself.
        dialog->selectItem(list, static_cast<int>(it - c.items.begin()));
        dialog->refresh();
    }
    std::string selected(int list) const {
        const ui::FormControl& c = control(list);
        // A negative value means that nothing is selected and reads as an empty text; at() throws
        // if the index lies past the items.
        return c.value < 0 ? std::string() : c.items.at(static_cast<size_t>(c.value));
    }

    std::unique_ptr<LaybackConfiguration> dialog;
};

TEST_F(LaybackConfigurationTest, TheListsHoldTheirItemsAndSelectTheStoredSources) {
    general.CableOutSource = 10;
    general.DepthSource = 7;  // outside the list: the first item
    open();
    EXPECT_EQ(control(c::kCableOutSource).items,
              (std::vector<std::string>{"Manual", "MacArtney MK2", "LCI-80", "LCI-90", "Hypack", "$--XDR,D", "TCount",
                                        "HC - Smart Cable Counter", "MRBA Custom 3PS SD-41", "Dynapar Max Count 2",
                                        "Playback"}));
    // Runs parallel to the items, so position and code differ: "LCI-80" is at position 2 with code
    // 9, "LCI-90" at position 3 with code 3. An item inserted in one list needs its partner at the
    // same place in the other.
    EXPECT_EQ(control(c::kCableOutSource).itemCodes, (std::vector<int>{0, 2, 9, 3, 4, 5, 6, 7, 8, 10, 1}));
    // Code 10 is at position 9 of the codes, which is this item.
    EXPECT_EQ(selected(c::kCableOutSource), "Dynapar Max Count 2");
    EXPECT_EQ(selected(c::kDepthSource), "Manual");
    EXPECT_EQ(selected(c::kMethod), "Manual");
    EXPECT_EQ(control(c::kMethod).items, (std::vector<std::string>{"Manual", "Hypotenuse", "Catenary", "Playback"}));

    // A configuration loaded elsewhere selects the lists again within one refresh.
    general.CableOutSource = 3;
    general.LaybackSource = 2;
    dialog->refresh();
    EXPECT_EQ(selected(c::kCableOutSource), "LCI-90");
    EXPECT_EQ(selected(c::kMethod), "Catenary");
    EXPECT_TRUE(control(c::kCatenary).enabled);
}

TEST_F(LaybackConfigurationTest, ACableCounterSourceShowsTheMeasuredLengthAndManualBringsTheTypedOneBack) {
    // The typed and the measured length are separate settings, given different values here to show
    // which one the box prints.
    general.ManualCableOut = 250.0f;
    general.currentCableOut = 123.4f;
    open();
    EXPECT_TRUE(control(c::kCableOut).enabled);
    EXPECT_EQ(control(c::kCableOut).text, "  250.00");

    choose(c::kCableOutSource, "LCI-80");
    // The code 9 is stored, not the list position 2, and the parser setting has to follow the
    // source.
    EXPECT_EQ(general.CableOutSource.load(), 9);
    EXPECT_EQ(general.CableCounterParser.load(), 9);
    EXPECT_FALSE(control(c::kCableOut).enabled);
    EXPECT_FALSE(control(c::kCableOutSpin).visible);
    EXPECT_EQ(control(c::kCableOut).text, "  123.40");
    // The box follows the merge's measured length.
    general.currentCableOut = 130.0f;
    dialog->refresh();
    EXPECT_EQ(control(c::kCableOut).text, "  130.00");

    choose(c::kCableOutSource, "Manual");
    EXPECT_EQ(general.CableOutSource.load(), 0);
    EXPECT_TRUE(control(c::kCableOut).enabled);
    EXPECT_TRUE(control(c::kCableOutSpin).visible);
    // The measured 130 was shown but never written over the typed length, so 250 comes back.
    EXPECT_EQ(control(c::kCableOut).text, "  250.00");

    choose(c::kDepthSource, "$--DPT");
    EXPECT_EQ(general.DepthSource.load(), 2);
    EXPECT_FALSE(control(c::kDepth).enabled);
    EXPECT_FALSE(control(c::kDepthSpin).visible);
}

TEST_F(LaybackConfigurationTest, TheMethodDecidesWhichOfFactorAndLaybackCanBeTyped) {
    open();
    struct Case {
        const char* method;
        int stored;
        bool catenary, layback;
        const char* textStart;
    };
    // Each row states both flags, so a box left enabled by the row before would fail. Manual comes
    // last and must make the layback box usable again after three methods that locked it.
    const Case cases[] = {
        {"Catenary", 2, true, false, "Layback = Cable Out times Catenary Factor.\n\nCatenary factor"},
        {"Hypotenuse", 1, false, false, "Layback = The square root"},
        {"Playback", 3, false, false, "Originally calculated Layback value is used."},
        {"Manual", 0, false, true, "Entered Layback value is used."},
    };
    for (const Case& k : cases) {
        choose(c::kMethod, k.method);
        EXPECT_EQ(general.LaybackSource.load(), k.stored) << k.method;
        EXPECT_EQ(control(c::kCatenary).enabled, k.catenary) << k.method;
        EXPECT_EQ(control(c::kCatenarySpin).visible, k.catenary) << k.method;
        EXPECT_EQ(control(c::kLayback).enabled, k.layback) << k.method;
        EXPECT_EQ(control(c::kLaybackSpin).visible, k.layback) << k.method;
        EXPECT_TRUE(control(c::kMethodText).text.starts_with(k.textStart)) << control(c::kMethodText).text;
    }
    EXPECT_TRUE(LaybackConfiguration::methodText(1).ends_with("\n\nL = sqrt(C^2 - (d + h)^2)"));
    // Codes 0 to 3 are the methods; one past them gives an empty text.
    EXPECT_EQ(LaybackConfiguration::methodText(4), "");
}

TEST_F(LaybackConfigurationTest, BoxesClampRefuseAndStep) {
    general.LaybackSource = 2;
    open();
    EXPECT_EQ(control(c::kCatenary).text, "1.000") << "no factor stored reads as 1";
    // The factor is refused above 1, not clamped: the box returns the value in force, and 1.0
    // stays stored.
    EXPECT_EQ(dialog->commitBox(c::kCatenary, 1.2), "1.000");
    EXPECT_EQ(general.CatenaryFactor.load(), 1.0f);
    dialog->commitBox(c::kCatenary, 0.35);
    EXPECT_EQ(general.CatenaryFactor.load(), 0.35f);
    // A NaN is neither below nor above a limit, so range comparisons alone do not catch it; 0.35
    // has to stay.
    dialog->commitBox(c::kCatenary, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(general.CatenaryFactor.load(), 0.35f);

    general.CatenaryFactor = 0.8f;
    dialog->refresh();
    // On these arrows -1 raises the value and 1 lowers it. Steps of 0.05 take 0.8 to 1.0 in four
    // clicks, and the fifth stays at the limit.
    for (int click = 0; click < 5; ++click) dialog->spin(c::kCatenarySpin, -1);
    EXPECT_EQ(general.CatenaryFactor.load(), 1.0f);
    EXPECT_EQ(control(c::kCatenary).text, "1.000");
    dialog->spin(c::kCatenarySpin, 1);
    EXPECT_FLOAT_EQ(general.CatenaryFactor.load(), 0.95f);

    // Unlike the factor, a layback out of range is clamped: 15000 becomes 10000.
    EXPECT_EQ(dialog->commitBox(c::kLayback, 15000), "10000.00");
    EXPECT_EQ(general.ManualLayback.load(), 10000.0f);
    dialog->commitBox(c::kLayback, std::numeric_limits<double>::infinity());
    dialog->commitBox(c::kDepth, -4);
    EXPECT_EQ(general.ManualLayback.load(), 10000.0f) << "an infinity is no number";
    // Typed text that is no number: the box shows the value in force again, the word says why.
    for (const auto& [typed, read] : {std::pair{"lots", std::optional<double>{}},
                                      std::pair{"nan", std::optional<double>{std::numeric_limits<double>::quiet_NaN()}}}) {
        // The typed text and the number read from it are handed over separately; no number at all
        // and a NaN must end in the same note.
        dialog->enterText(c::kLayback, typed);
        EXPECT_EQ(dialog->commitBox(c::kLayback, read), "10000.00") << typed;
        EXPECT_EQ(dialog->entryNote(c::kLayback).value_or(""), ui::FormModel::kNotANumber) << typed;
    }
    EXPECT_EQ(general.ManualLayback.load(), 10000.0f);
    // The -4 committed above was clamped to 0, the lower end of the depth range.
    EXPECT_EQ(general.ManualDepth.load(), 0.0f);
    dialog->spin(c::kDepthSpin, -1);
    // One arrow step is 5 here, counted from the 0 in force.
    EXPECT_EQ(general.ManualDepth.load(), 5.0f);
    dialog->spin(c::kLaybackSpin, -1);
    EXPECT_EQ(general.ManualLayback.load(), 10000.0f) << "the arrow stops at the range";

    // The towpoint: value in force, stored copy and both counters in one update.
    const NavSettings before = nav();
    dialog->commitBox(c::kHeight, -1500);
    dialog->spin(c::kAftSpin, -1);
    const NavSettings after = nav();
    EXPECT_EQ(after.activeOffsets[kOffsetHeight], -1000.0f);
    EXPECT_EQ(after.configuredOffsets[kOffsetHeight], -1000.0f);
    EXPECT_EQ(after.activeOffsets[kOffsetAft], 1.0f);
    EXPECT_EQ(after.configuredOffsets[kOffsetAft], 1.0f);
    // Two edits, height and aft, raise each counter by exactly 2, so one edit counts once in each
    // of them.
    EXPECT_EQ(after.changeCount, before.changeCount + 2);
    EXPECT_EQ(after.configuredChangeCount, before.configuredChangeCount + 2);
    EXPECT_EQ(after.blockChangeCount, before.blockChangeCount + 2);
}

// The survey edition shows the survey's units and stores metres; the offsets dialog shows the
// same aft distance in metres. A unit code without a unit shows and takes metres.
TEST_F(LaybackConfigurationTest, TheSurveyEditionShowsTheActiveSurveysUnits) {
    SurveyRecord survey;
    survey.rangeUnits = SurveyUnitsFeet;
    survey.depthUnits = SurveyUnitsYards;
    surveys.survey = survey;
    general.ManualDepth = 10.0f;
    open(kSurveyEdition);
    // 10 m divided by 0.9144 is 10.94 yards; depth follows the survey's depth unit, not its range
    // unit.
    EXPECT_EQ(control(c::kDepth).text, "   10.94");
    // This edition's tip names neither unit nor range, while the metre edition's tip below has
    // both.
    EXPECT_EQ(dialog->toolTip(c::kAft), "Towpoint Distance Aft From Antennae");

    dialog->commitBox(c::kAft, 100);
    // The box takes 100 as feet, and 100 * 0.3048 = 30.48 m is stored.
    EXPECT_NEAR(nav().activeOffsets[kOffsetAft], 30.48f, 1e-4);
    CNavOffsetsConfig offsets(services(kSurveyEdition));
    offsets.refresh();
    EXPECT_EQ(offsets.find(offsetsctl::kAft)->text, " 30.48");

    // The arrows clamp in the units shown: 500 ft, not 500 m.
    navigation.updateSettings([](NavSettings& s) { s.activeOffsets[kOffsetStarboard] = 152.3f; });  // 499.67 ft
    // No refresh runs after the update, so the arrow has to start from the offset in force. The
    // step from 499.67 ft would pass 500 and stops there, at 152.4 m; a limit of 500 m would have
    // let it through.
    dialog->spin(c::kStarboardSpin, -1);
    EXPECT_NEAR(nav().activeOffsets[kOffsetStarboard], 500 * 0.3048f, 1e-3);

    survey.rangeUnits = 3;
    // The fake holds its own copy of the survey, so the changed unit has to be assigned again.
    surveys.survey = survey;
    dialog->commitBox(c::kCableOut, 40);
    EXPECT_EQ(general.ManualCableOut.load(), 40.0f);
    dialog->loadSettings();
    EXPECT_EQ(control(c::kCableOut).text, "   40.00");

    // Another model shows metres whatever the survey.
    open(1);
    // The same stored 10 m that read 10.94 above, with the survey still active.
    EXPECT_EQ(control(c::kDepth).text, "   10.00");
    EXPECT_EQ(dialog->toolTip(c::kAft), "Towpoint Distance Aft From Antennae in meters [-500.00 - 500.00]");
}

}  // namespace
}  // namespace qv
