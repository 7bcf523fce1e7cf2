// The grid, waterfall format and channel pages on a display document whose views record what
// reaches them: the zoom codes through the boxes and spins, the link of a display's two
// sides, lines per ping, the grid intervals and units with their labels, the controls that
// grey on a ground-range or speed-corrected display, how often each change re-applies the
// settings and marks the quiet time, the channel pages' own display channel and index, the
// palette lists, the tool tips of every class and a picture of each page.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dialogs/display/ConfigDisplay.h"
#include "display/document/CSubBottomData.h"
#include "display/window/ControlBarComposition.h"
#include "pages/PageLayout.h"
#include "pages/ViewSettingsPage.h"
#include "platform/Clock.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"
#include "ui/FormModel.h"

namespace qv {
namespace {

using P = ControlPageId;

// Picks the layout that make() pairs with a page's settings. The default branch serves the
// side-scan channel pages, which share one layout, so a new page id left out of the switch gets
// the channel layout without any error.
const ui::FormLayout& layoutOf(P id) {
    switch (id) {
        case P::Motif:
            return motifLayout();
        case P::MotifSS:
            return motifSSLayout();
        case P::MotifSB:
            return motifSBLayout();
        case P::Format:
            return formatLayout();
        case P::FormatThree:
            return formatThreeLayout();
        case P::FormatSS:
            return formatSSLayout();
        case P::FormatSB:
            return formatSBLayout();
        case P::FormatSBPP:
            return formatSBPPLayout();
        case P::SubBottomChannel:
            return subBottomChannelLayout();
        default:
            return sideScanChannelLayout();
    }
}

// The arguments the displays window gives a page of system type 75 (the channel pages' title,
// display channel and display index), or the class's own for the other pages.
ControlPageArgs argsOf(P id) {
    // Type 27 has the motion-tolerant channel, which 75 has not.
    for (int type : {75, 27}) {
        // System 75 is asked first, so its arguments win whenever it places the page, and 27 is
        // the second choice. The result is returned by value because the pointer leads into a
        // composition that ends with this loop pass.
        const ControlBarComposition composition = controlBarComposition(SystemType{type}, false);
        if (const ControlPageArgs* a = composition.args(id)) return *a;
    }
    // Reached by pages that neither system places, such as the three-frequency format page.
    return test::PageHarness::argsOf(id);
}

// A code of 100 or more is the percentage itself, while a smaller positive code divides 100: 3
// prints 33.33 and 75 prints 1.33. Code 1 therefore prints the same as 100, and zero or a negative
// code has no text at all.
TEST(ViewRowFormats, ZoomCodesAndLinesPerPing) {
    EXPECT_EQ(formatZoomCode(100), " 100.00");
    EXPECT_EQ(formatZoomCode(800), " 800.00");
    EXPECT_EQ(formatZoomCode(3), "  33.33");
    EXPECT_EQ(formatZoomCode(75), "   1.33");
    EXPECT_EQ(formatZoomCode(1), " 100.00");
    EXPECT_EQ(formatZoomCode(0), std::nullopt);
    EXPECT_EQ(formatZoomCode(-2), std::nullopt);
    const struct {
        const char* text;
        int lines;
    } cases[] = {{"5", 5},   {"0", 1}, {"9", 8},    {"-3", 1},
                 {"abc", 1}, {"", 1},  {" 07x", 7}, {"99999999999999999999", 8}};
    // Whatever the text, the result lies in 1 to 8. Leading blanks and trailing letters are
    // tolerated (" 07x" gives 7), text without a number gives 1, and a number too long for an
    // integer ends at the upper limit.
    for (const auto& c : cases) EXPECT_EQ(parseLinesPerPing(c.text), c.lines) << c.text;
}

// Joins a real document to recording views. A test edits through the harness's controls, then
// reads the result in three places: the document's state, the text on the page, and the log of
// what reached the views. The fake clock makes the time of the last marked change exact.
class ViewPagesTest : public test::TempDirTest {
protected:
    // One apply writes several log entries, as many as there are views it reaches. Counting them
    // once here gives the divisor that lets applies() report whole re-applications whatever the
    // size of the view bank.
    void SetUp() override {
        log.clear();
        document.applyDisplaySettings();
        perApply_ = applyEntries();
        // Also guards the division in applies() against a zero divisor.
        ASSERT_GT(perApply_, 0) << "the document reaches views of the type";
        log.clear();
    }
    // The page holds a pointer to the document, and the document, declared after the harness, is
    // destroyed before it. Dropping the widget here keeps the page from outliving what it points
    // to.
    void TearDown() override { h.widget.reset(); }

    ControlBarPageWidget& make(P id) { return make(id, argsOf(id)); }
    // Replaces the page under test, so a reference or page() result from an earlier call is dead
    // afterwards. The old widget goes before the new one is built, and the log is cleared last so
    // that entries from loading and showing the page are not counted as a test's own. Document
    // state is kept, which lets a test prepare it before the call.
    ControlBarPageWidget& make(P id, const ControlPageArgs& args) {
        h.widget.reset();
        ControlPageContext context;
        context.document = &document;
        h.widget = std::make_unique<ControlBarPageWidget>(
            std::make_unique<ViewSettingsPage>(args, context, h.services()), layoutOf(id));
        h.widget->show();
        log.clear();
        return *h.widget;
    }
    ViewSettingsPage& page() { return static_cast<ViewSettingsPage&>(h.widget->page()); }
    // How often the settings were re-applied since the log was last cleared.
    int applies() const { return applyEntries() / perApply_; }
    // An apply is recognised by log entries that end in ":1002". The size check comes first
    // because the subtraction would wrap on a shorter entry.
    int applyEntries() const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [](const std::string& e) {
            return e.size() > 5 && e.compare(e.size() - 5, 5, ":1002") == 0;
        }));
    }
    // Gives the live state, not a copy. A write through it bypasses the page and the document's
    // methods, which is how the tests imitate a change made elsewhere; the page shows it only
    // after a refresh.
    WaterfallChannelSettings& sideScan(int index) {
        return document.state().channels[static_cast<size_t>(index)];
    }
    SubBottomChannelSettings& subBottom(int index) {
        return document.state().subBottom[static_cast<size_t>(index)];
    }
    int64_t changeTime() const { return document.state().lastChangeTime; }
    // The clock moves on, so that a change mark shows as the new time.
    int64_t later() {
        clock.advance(1000);
        return clock.monotonicMs();
    }
    std::string tip(int id) const { return h.control(id)->toolTip().toStdString(); }
    // The cast is not checked, so the id must belong to a button that exists on the current page.
    bool checked(int id) const {
        return qobject_cast<QAbstractButton*>(h.control(id))->isChecked();
    }

    // The order of these members matters, since they are built from top to bottom and destroyed in
    // reverse. The document takes the bank's table and the harness's settings, and the bank takes
    // the log, so each must come before its user.
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    test::PageHarness h{75, tmp.file("settings.ini")};
    test::CallLog log;
    test::ViewBank bank{log};
    CSubBottomData document{
        bank.table, DocumentSetup{h.displaySettings, h.general, h.app.profile(), SystemType{75}, 0, {}}};

private:
    int perApply_ = 1;
};

// The expected codes show the snapping direction: a value between two steps takes the lower one,
// so 150 becomes 100 and 49 becomes code 3, not 2. Values off either end take the end code, 800 at
// the top and 75 at the bottom. The link is cleared first, as otherwise the other side would
// follow.
TEST_F(ViewPagesTest, TypedZoomPercentagesSnapToCodesAndMarkTheQuietTime) {
    make(P::FormatSS);
    sideScan(0).linked = 0;
    const struct {
        const char* typed;
        int32_t code;
        const char* shown;
    } cases[] = {
        {"150", 100, " 100.00"},
        {"1000", 800, " 800.00"},
        {"50", 2, "  50.00"},
        {"49", 3, "  33.33"},
        {"33", 3, "  33.33"},
        {"33.3", 3, "  33.33"},
        {"99.5", 2, "  50.00"},
        {"1", 75, "   1.33"},
        {"-5", 75, "   1.33"},
        {"200", 200, " 200.00"},
        // No number: the code stays, and still counts as a zoom change.
        {"abc", 200, " 200.00"},
    };
    // The rows run on one page and build on each other: the last one, "abc", expects 200 because
    // the row before stored it. Moving the clock and clearing the log on each pass ties the time
    // mark and the single apply to that one entry.
    for (const auto& c : cases) {
        const int64_t now = later();
        log.clear();
        h.enter(220, c.typed);
        EXPECT_EQ(sideScan(0).zoom[0], c.code) << c.typed;
        EXPECT_EQ(h.text(220), c.shown) << c.typed;
        EXPECT_EQ(changeTime(), now) << c.typed;
        EXPECT_EQ(applies(), 1) << c.typed;
        EXPECT_EQ(sideScan(0).zoom[1], 100) << "the unlinked starboard side stays";
    }
    // A code of 0 or less prints nothing: the box keeps its text.
    sideScan(0).zoom[0] = 0;
    // The text still expected is the one left by the last row of the loop above.
    h.refresh();
    EXPECT_EQ(h.text(220), " 200.00");
}

// Zoom spins move from code to code, so one step up from 2 (50 percent) is 100. At either end the
// code stays, yet the step still re-applies and marks the time. A code that is not a step, 150,
// goes to 100 even when stepping up.
TEST_F(ViewPagesTest, ZoomSpinsWalkTheLadderAndLinesStayWithinOneToEight) {
    make(P::FormatSS);
    sideScan(0).linked = 0;
    const struct {
        int32_t from;
        bool up;
        int32_t to;
        const char* shown;
    } steps[] = {{2, true, 100, " 100.00"},    {100, false, 2, "  50.00"},
                 {200, false, 100, " 100.00"}, {800, true, 800, " 800.00"},
                 {75, false, 75, "   1.33"},   {150, true, 100, " 100.00"}};
    for (const auto& s : steps) {
        sideScan(0).zoom[0] = s.from;
        // Brings the code written straight into the state onto the page before the spin is used.
        // The clock and log are reset after this, so only the spin's effects are measured.
        h.refresh();
        const int64_t now = later();
        log.clear();
        s.up ? h.up(481) : h.down(481);
        EXPECT_EQ(sideScan(0).zoom[0], s.to) << s.from;
        EXPECT_EQ(h.text(220), s.shown) << s.from;
        EXPECT_EQ(changeTime(), now);
        EXPECT_EQ(applies(), 1);
    }

    // Lines per ping: clamped, stepped, re-applied, without a quiet time.
    const int64_t marked = changeTime();
    // Without this advance a wrongly set time mark would equal the old one and go unnoticed.
    clock.advance(1000);
    log.clear();
    h.enter(373, "0");
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 1);
    // A typed value is written back three characters wide, while a value set by a spin is two
    // wide, as " 8" below shows. The expected strings depend on which way the value came.
    EXPECT_EQ(h.text(373), "  1");
    h.enter(373, "9");
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 8);
    h.up(374);
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 8);
    EXPECT_EQ(h.text(373), " 8");
    // Going from 8 to 1 takes seven steps. The other two press against the lower limit, and they
    // still re-apply.
    for (int i = 0; i < 9; ++i) h.down(374);
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 1);
    h.enter(373, "abc");
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 1) << "the format pages keep the value";
    EXPECT_EQ(page().entryNote(373), ui::FormModel::kNotANumber);
    // Two typed values, one step up, nine steps down and the entry without a number make 13:
    // clamped and rejected input re-applies as well.
    EXPECT_EQ(applies(), 2 + 1 + 9 + 1);
    EXPECT_EQ(changeTime(), marked) << "lines are no zoom change";
    EXPECT_EQ(sideScan(0).rowsPerLine[1], 1);
}

// The link is a rule for later edits, not a copy at the moment it is ticked. The first half
// compares a linked row with an unlinked one on the same page; the second half ticks and unticks
// the links and watches values, log and tool tips.
TEST_F(ViewPagesTest, TheLinkSetsBothSidesOnlyAtTheNextChange) {
    make(P::Format);
    // The "Low:" row (display 0) linked, the "High:" row (display 1) not.
    sideScan(0).linked = 1;
    sideScan(1).linked = 0;
    // The flags were written after the page had been built, so they are loaded again before the
    // check boxes and tool tips are read.
    page().loadSettings();
    h.refresh();
    EXPECT_TRUE(checked(1051));
    EXPECT_FALSE(checked(1052));
    EXPECT_EQ(tip(220), "Low Frequency zoom factor in percent [1.33 - 800.00]");
    EXPECT_EQ(tip(223), "Low Frequency zoom factor in percent [1.33 - 800.00]");
    EXPECT_EQ(tip(239), "High Frequency Port zoom factor in percent [1.33 - 800.00]");
    EXPECT_EQ(tip(247), "High Frequency Starboard lines per ping [1 - 8]");

    // Typed on the starboard side of the linked row, so the port box has to follow. The same entry
    // in box 240 below changes one side, because that row is not linked.
    h.enter(222, "200");
    EXPECT_EQ(sideScan(0).zoom, (std::array<int32_t, 2>{200, 200}));
    EXPECT_EQ(h.text(220), " 200.00");
    h.enter(240, "200");
    EXPECT_EQ(sideScan(1).zoom, (std::array<int32_t, 2>{100, 200}));
    h.enter(246, "5");
    EXPECT_EQ(sideScan(1).rowsPerLine, (std::array<int32_t, 2>{1, 5}));
    h.enter(373, "3");
    EXPECT_EQ(sideScan(0).rowsPerLine, (std::array<int32_t, 2>{3, 3}));

    // Ticking the link copies and re-applies nothing; the tool tips follow it.
    log.clear();
    const int64_t marked = changeTime();
    clock.advance(1000);
    h.click(1052);
    EXPECT_EQ(sideScan(1).linked, 1);
    EXPECT_EQ(sideScan(1).zoom, (std::array<int32_t, 2>{100, 200}));
    EXPECT_EQ(applies(), 0);
    EXPECT_EQ(changeTime(), marked);
    EXPECT_EQ(tip(239), "High Frequency zoom factor in percent [1.33 - 800.00]");
    // The next change of one side sets the other.
    h.up(239);
    // The port side steps from 100 to 200 and the linked row ends with 200 on both sides.
    EXPECT_EQ(sideScan(1).zoom, (std::array<int32_t, 2>{200, 200}));
    EXPECT_EQ(h.text(240), " 200.00");
    h.click(1051);
    EXPECT_EQ(sideScan(0).linked, 0);
    EXPECT_EQ(tip(374), "Low Frequency Port lines per ping [1 - 8]");
}

// The two flags grey different controls: slantRange, which is 1 for ground range, takes a row's
// zoom boxes and spins, and speedCorrect takes its lines per ping. Each acts on its own display's
// row, and the page picks the flags up at a refresh although the dialog, not the page, set them.
TEST_F(ViewPagesTest, GroundRangeAndSpeedCorrectionGreyTheirRowsControlsWithinOneRefresh) {
    make(P::Format);
    h.refresh();
    for (int id : {220, 481, 222, 223, 238, 239, 240, 241, 373, 374, 244, 245, 242, 243, 246, 247})
        EXPECT_TRUE(h.enabled(id)) << id;
    // Switched on in the display dialog of a two-frequency type.
    const DisplayDialogSpec& spec = *displayDialogForSystemType(SystemType{4});
    ConfigDisplay dialog(spec, {h.general, h.displaySettings, {}});
    dialog.setDocument(&document);
    // The dialog addresses displays by position in its group list, which need not match the
    // display index, so the position is looked up. If none matches, the failure is recorded and 0
    // is returned so that the test can go on.
    auto groupOf = [&](int index) {
        for (size_t g = 0; g < spec.groups.size(); ++g) {
            if (spec.groups[g].index == index) return g;
        }
        ADD_FAILURE() << "no group for display " << index;
        return size_t{0};
    };
    dialog.setSlantRange(groupOf(1), 1);
    dialog.setSpeedCorrection(groupOf(0), 1);
    ASSERT_EQ(sideScan(1).slantRange, 1);
    ASSERT_EQ(sideScan(0).speedCorrect, 1);
    h.refresh();
    // Display 1 has ground range, so the high row loses its zoom controls (238 to 241). Display 0
    // has speed correction, so the low row loses its lines controls (373, 374, 244, 245). The
    // other half of each row stays usable.
    for (int id : {238, 239, 240, 241, 373, 374, 244, 245}) EXPECT_FALSE(h.enabled(id)) << id;
    for (int id : {220, 481, 222, 223, 242, 243, 246, 247}) EXPECT_TRUE(h.enabled(id)) << id;
    dialog.setSlantRange(groupOf(1), 0);
    h.refresh();
    EXPECT_TRUE(h.enabled(238));
}

// Typed intervals are clamped to 1 to 500 and otherwise kept as entered, while the spins move
// between fixed steps. From 37 that means 50 upwards and 25 downwards; from 10, below the lowest
// step, both directions lead to 25.
TEST_F(ViewPagesTest, GridIntervalsChecksAndUnits) {
    make(P::MotifSS);
    struct Step {
        const char* what;
        int id;  // a box when typed, else a spin
        const char* typed;
        bool up;
        int32_t expected;
        const char* shown;
    };
    const Step steps[] = {
        {"typed", 251, "37", false, 37, " 37"},
        {"up from 37", 252, nullptr, true, 50, " 50"},
        {"typed", 251, "37", false, 37, " 37"},
        {"down from 37", 252, nullptr, false, 25, " 25"},
        {"typed", 251, "10", false, 10, " 10"},
        {"up from 10", 252, nullptr, true, 25, " 25"},
        {"typed", 251, "10", false, 10, " 10"},
        {"down from 10", 252, nullptr, false, 25, " 25"},
        {"at the top", 251, "500", false, 500, "500"},
        {"up at the top", 252, nullptr, true, 500, "500"},
        {"zero", 251, "0", false, 1, "  1"},
        {"too large", 251, "600", false, 500, "500"},
    };
    // The order of the rows matters, as a spin starts from the value the previous row left behind.
    // A null text marks a spin row, and only then is the up flag read.
    for (const Step& s : steps) {
        const int64_t now = later();
        log.clear();
        if (s.typed)
            h.enter(s.id, s.typed);
        else
            s.up ? h.up(s.id) : h.down(s.id);
        EXPECT_EQ(sideScan(0).horizontalGrid, s.expected) << s.what;
        EXPECT_EQ(h.text(251), s.shown) << s.what;
        EXPECT_EQ(applies(), 1) << s.what;
        EXPECT_EQ(changeTime(), now) << s.what;
    }
    h.enter(249, "120");
    EXPECT_EQ(sideScan(0).verticalGrid, 120);
    // Still the value from the last row above, which shows that the two directions are stored
    // apart.
    EXPECT_EQ(sideScan(0).horizontalGrid, 500);

    // The check boxes mark the quiet time; the units only re-apply.
    for (int id : {247, 248}) {
        // A fresh time on each pass lets the mark be tied to this click and not to the check box
        // before it.
        const int64_t now = later();
        log.clear();
        h.click(id);
        EXPECT_EQ(applies(), 1);
        EXPECT_EQ(changeTime(), now);
    }
    EXPECT_EQ(sideScan(0).horizontalGridOn, 1);
    EXPECT_EQ(sideScan(0).verticalGridOn, 1);
    h.click(247);
    EXPECT_EQ(sideScan(0).horizontalGridOn, 0);

    const struct {
        int id;
        int32_t code;
        const char* horizontal;
        const char* vertical;
    } units[] = {{254, 1, "seconds:", "ms:"},
                 {281, 2, "feet:", "feet:"},
                 {255, 4, "yards:", "yards:"},
                 {253, 0, "meters:", "meters:"}};
    const int64_t marked = changeTime();
    clock.advance(1000);
    // Metres come last because the page starts on them; this way each click moves to a different
    // unit. The label pair must follow at once, and seconds is the one choice whose two labels
    // differ.
    for (const auto& u : units) {
        log.clear();
        h.click(u.id);
        EXPECT_EQ(sideScan(0).units, u.code);
        EXPECT_EQ(h.text(1227), u.horizontal);
        EXPECT_EQ(h.text(1228), u.vertical);
        EXPECT_EQ(applies(), 1);
    }
    EXPECT_EQ(changeTime(), marked);

    // A load that moves the unit from yards to metres shows within one refresh.
    h.click(255);
    // Written behind the page's back, so the buttons and label can change only through the refresh
    // that follows.
    sideScan(0).units = 0;
    h.refresh();
    EXPECT_TRUE(checked(253));
    EXPECT_FALSE(checked(255));
    EXPECT_EQ(h.text(1227), "meters:");
}

// Covers a sequence in three stages. Loading replaces unit 1 by metres in the document itself, but
// leaves button 254 usable; a click can then store 1 again; the next reload resets it and greys
// the button.
TEST_F(ViewPagesTest, OnAGroundRangeDisplayMillisecondsLoadAsMetresAndGreyAfterTheNextReload) {
    sideScan(0).slantRange = 1;
    sideScan(0).units = 1;
    make(P::MotifSS);
    EXPECT_EQ(sideScan(0).units, 0) << "written back at load";
    EXPECT_TRUE(checked(253));
    // Nothing shown has changed since the load, so this refresh does not reload and the button
    // stays as it was.
    h.refresh();
    EXPECT_TRUE(h.enabled(254)) << "greyed only by a reload";
    h.click(254);
    EXPECT_EQ(sideScan(0).units, 1);
    EXPECT_EQ(h.text(1227), "seconds:");
    // With ground range the vertical label stays in metres even though unit 1 is stored; without
    // it the same unit reads "ms:".
    EXPECT_EQ(h.text(1228), "meters:");
    // Something shown changes elsewhere: the reload takes metres again and greys the button.
    sideScan(0).horizontalGridOn = 1;
    h.refresh();
    EXPECT_EQ(sideScan(0).units, 0);
    EXPECT_FALSE(h.enabled(254));
    EXPECT_TRUE(checked(253));

    // The two-row page watches each display's flag on its own.
    sideScan(0).slantRange = 0;
    make(P::Motif);
    // Set after the page was built, so the refresh has to notice the flag itself. Only the button
    // of display 1's row greys, as display 0's flag was cleared before.
    sideScan(1).slantRange = 1;
    h.refresh();
    EXPECT_FALSE(h.enabled(264));
    EXPECT_TRUE(h.enabled(254));
}

// The unit codes are the same as on the side-scan grid, 4 for yards and 1 for seconds, but they go
// to the sub-bottom settings. The last check makes sure that the side-scan display's interval was
// not touched.
TEST_F(ViewPagesTest, TheSubBottomGridStoresYardsWithoutLabels) {
    make(P::MotifSB);
    h.click(255);
    EXPECT_EQ(subBottom(0).units, 4);
    h.click(254);
    EXPECT_EQ(subBottom(0).units, 1);
    EXPECT_EQ(h.text(1227), "");
    EXPECT_EQ(h.text(1228), "");
    h.enter(251, "75");
    EXPECT_EQ(subBottom(0).horizontalGrid, 75);
    EXPECT_EQ(sideScan(0).horizontalGrid, 50);
}

// The two rows write to sub-bottom displays 0 and 1, where lines per ping are held in the scale
// field. Control ids are reused between pages: 250 is a lines box here but belongs to the vertical
// grid interval on the grid pages.
TEST_F(ViewPagesTest, TheSubBottomFormatPagesEditTheirPulsesDisplays) {
    make(P::FormatSBPP);
    h.enter(1663, "300");
    EXPECT_EQ(subBottom(1).zoom, 300);
    EXPECT_EQ(subBottom(0).zoom, 100);
    h.up(374);
    EXPECT_EQ(subBottom(0).scale, 2);
    EXPECT_EQ(h.text(373), " 2");
    h.enter(250, "4");
    EXPECT_EQ(subBottom(1).scale, 4);
    // Elsewhere moved: shown within one refresh.
    subBottom(0).zoom = 4;
    h.refresh();
    EXPECT_EQ(h.text(220), "  25.00");
}

// The three-frequency format page (no system type places it): each row edits its own
// three-frequency display, links its two sides, greys with its own display's flags and is
// shown again when its display changes elsewhere.
TEST_F(ViewPagesTest, TheThreeFrequencyFormatPageEditsDisplaysFiveFourAndThree) {
    make(P::FormatThree);
    EXPECT_EQ(h.widget->objectName(), "proppageFormatThree");
    EXPECT_EQ(page().args().title, "Display");
    struct Row {
        int display;
        int portZoom, portZoomSpin, portLines, starboardLines, starboardZoom, link;
    };
    const Row rows[] = {{5, 1871, 1872, 1873, 1875, 1877, 1053},
                        {4, 238, 239, 242, 246, 240, 1052},
                        {3, 220, 481, 373, 244, 222, 1051}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.display);
        std::array<int32_t, 6> zoomsBefore{};
        // Taken anew for each row, because the rows before have already changed their own
        // displays. The comparison after the entry then shows that this row wrote to no display
        // but its own.
        for (int d = 0; d < 6; ++d) zoomsBefore[static_cast<size_t>(d)] = sideScan(d).zoom[0];
        EXPECT_TRUE(checked(r.link)) << "linked by default";
        const int64_t now = later();
        log.clear();
        h.enter(r.starboardZoom, "200");
        EXPECT_EQ(sideScan(r.display).zoom, (std::array<int32_t, 2>{200, 200}));
        EXPECT_EQ(h.text(r.portZoom), " 200.00");
        EXPECT_EQ(changeTime(), now);
        EXPECT_EQ(applies(), 1);
        for (int d = 0; d < 6; ++d) {
            if (d != r.display) {
                EXPECT_EQ(sideScan(d).zoom[0], zoomsBefore[static_cast<size_t>(d)]) << d;
            }
        }
        // One step above 200 is 300, and the link, still on, carries it to both sides.
        h.up(r.portZoomSpin);
        EXPECT_EQ(sideScan(r.display).zoom, (std::array<int32_t, 2>{300, 300}));
        // Unlinked, one side at a time.
        h.click(r.link);
        EXPECT_EQ(sideScan(r.display).linked, 0);
        h.enter(r.starboardLines, "4");
        EXPECT_EQ(sideScan(r.display).rowsPerLine, (std::array<int32_t, 2>{1, 4}));
        // Starboard keeps the 4 entered just before, while port is clamped from 9 to 8.
        h.enter(r.portLines, "9");
        EXPECT_EQ(sideScan(r.display).rowsPerLine, (std::array<int32_t, 2>{8, 4}));
        // Changed elsewhere: shown at the next refresh.
        sideScan(r.display).zoom[1] = 4;
        h.refresh();
        EXPECT_EQ(h.text(r.starboardZoom), "  25.00");
    }

    // The very high row greys with display 5's ground range and speed correction only.
    h.refresh();
    sideScan(5).slantRange = 1;
    sideScan(3).speedCorrect = 1;
    h.refresh();
    // Crosses the flags on purpose: display 5's ground range greys the zoom controls of its row,
    // and display 3's speed correction greys the lines controls of its own. The middle row,
    // display 4, has neither and stays enabled.
    for (int id : {1871, 1872, 1877, 1878, 373, 374, 244, 245}) EXPECT_FALSE(h.enabled(id)) << id;
    for (int id : {1873, 1874, 1875, 1876, 238, 239, 240, 241, 242, 243, 220, 481}) EXPECT_TRUE(h.enabled(id)) << id;
    sideScan(5).slantRange = 0;
    h.refresh();
    EXPECT_TRUE(h.enabled(1871));

    // Without a document the handlers only exchange data.
    h.widget = std::make_unique<ControlBarPageWidget>(
        std::make_unique<ViewSettingsPage>(argsOf(P::FormatThree), ControlPageContext{}), formatThreeLayout());
    h.widget->show();
    log.clear();
    h.enter(1871, "800");
    // 300 is what the loop's step up left on display 5. The typed 800 changes the box alone, since
    // this page was given no document.
    EXPECT_EQ(sideScan(5).zoom[0], 300);
    EXPECT_TRUE(log.empty());
}

// A channel page works with two separate numbers: the display channel selects the gains, the
// display index selects zoom, lines and grid. For this page they are 2 and 3, so each entry is
// checked against a neighbour that must keep its value.
TEST_F(ViewPagesTest, TheLowFrequencyChannelEditsDisplayChannelTwoAndDisplayIndexThree) {
    make(P::ChannelLow);
    EXPECT_EQ(page().args().title, "Low Frequency");
    h.enter(477, "200");
    EXPECT_EQ(sideScan(3).zoom, (std::array<int32_t, 2>{200, 200})) << "linked by default";
    EXPECT_EQ(sideScan(0).zoom, (std::array<int32_t, 2>{100, 100})) << "proppageFormat's Low: row";
    h.enter(212, "20");
    EXPECT_EQ(h.channel(2).Gain, 20);
    EXPECT_EQ(h.channel(3).Gain, 0);
    h.click(247);
    EXPECT_EQ(sideScan(3).horizontalGridOn, 1);

    // Lines: each side's own box; text without a number stores 1.
    h.enter(478, "5");
    EXPECT_EQ(sideScan(3).rowsPerLine, (std::array<int32_t, 2>{5, 5}));
    // Filled by the link and not typed, hence two characters wide; the typed entries below are
    // written back with three.
    EXPECT_EQ(h.text(1778), " 5");
    h.click(1051);
    EXPECT_EQ(sideScan(3).linked, 0);
    EXPECT_EQ(tip(1778), "Port lines per ping [1 - 8]");
    h.enter(478, "3");
    EXPECT_EQ(sideScan(3).rowsPerLine, (std::array<int32_t, 2>{5, 3}));
    EXPECT_EQ(h.text(478), "  3");
    log.clear();
    // The channel page differs from the format pages here: text without a number is stored as 1,
    // where they leave the value alone. The starboard side keeps its 3 because the link is off.
    h.enter(1778, "abc");
    EXPECT_EQ(sideScan(3).rowsPerLine, (std::array<int32_t, 2>{1, 3}));
    EXPECT_EQ(h.text(1778), "  1");
    EXPECT_EQ(applies(), 1);
    // The word beside the box says what was stored.
    const struct {
        const char* typed;
        int32_t stored;
        std::optional<std::string> note;
    } words[] = {{"abc", 1, "Not a number: set to 1"}, {"9", 8, "Outside 1 to 8: set to 8"}, {"4", 4, std::nullopt}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.typed);
        // A starting value that none of the rows expects, so the stored result must come from the
        // entry itself.
        sideScan(3).rowsPerLine[0] = 6;
        h.enter(1778, w.typed);
        EXPECT_EQ(sideScan(3).rowsPerLine[0], w.stored);
        EXPECT_EQ(page().entryNote(1778), w.note);
    }
}

// On a channel page the two flags grey the spins (1779 and 479 for zoom, 1780 and 480 for lines)
// and the unit button 254, but not the boxes. The format pages grey their boxes too, so the two
// kinds of page must not be given one common rule.
TEST_F(ViewPagesTest, AGroundRangeChannelGreysItsZoomSpinsAndMillisecondsButTakesTypedZooms) {
    sideScan(4).slantRange = 1;
    sideScan(4).speedCorrect = 1;
    make(P::ChannelHigh);
    h.refresh();
    for (int id : {1779, 479, 254, 1780, 480}) EXPECT_FALSE(h.enabled(id)) << id;
    for (int id : {477, 476, 1778, 478, 253, 281}) EXPECT_TRUE(h.enabled(id)) << id;
    h.enter(476, "400");
    EXPECT_EQ(sideScan(4).zoom[1], 400);
    EXPECT_EQ(h.text(476), " 400.00");
}

// The second gain shows the difference between the page kinds: the side-scan channel clears it
// together with the first, while the sub-bottom channel leaves it at 7. The sub-bottom page comes
// last in the loop because the checks after it go on using that page.
TEST_F(ViewPagesTest, NormalizeClearsTheChannelsGainsAndTheSubBottomChannelsLabelsArePlain) {
    for (P id : {P::ChannelVeryHigh, P::SubBottomChannel}) {
        const ControlPageArgs args = argsOf(id);
        // Both gains start away from zero, so a zero afterwards can only come from the click.
        h.setChannel(args.displayChannel, [](DisplayChannelSettings& s) {
            s.Gain = 5;
            s.Gain2 = 7;
        });
        make(id);
        h.click(219);
        const DisplayChannelSettings s = h.channel(args.displayChannel);
        EXPECT_EQ(s.Gain, 0) << args.title;
        EXPECT_EQ(s.Gain2, id == P::SubBottomChannel ? 7 : 0) << args.title;
    }
    // The sub-bottom channel: no ground-range rule for its labels, and no starboard row.
    sideScan(0).slantRange = 1;
    // Display 0's ground range would turn the vertical label to metres on a side-scan page. Here
    // the unit stays 1 and the label stays "ms:".
    h.click(254);
    EXPECT_EQ(subBottom(0).units, 1);
    EXPECT_EQ(h.text(1227), "seconds:");
    EXPECT_EQ(h.text(1228), "ms:");
    EXPECT_EQ(h.control(476), nullptr);
    h.enter(220, "25");
    EXPECT_EQ(subBottom(0).zoom, 4);
    EXPECT_EQ(h.channel(0).Gain, 0) << "220 is the zoom box here";
}

// Both automatic flags are on for each page's own channel, and the same two boxes are checked.
// They grey on the side-scan channel and stay open for input on the sub-bottom one.
TEST_F(ViewPagesTest, TheGainBoxesGreyWhileTheProcessingSetsThemOnTheSideScanChannelOnly) {
    for (P id : {P::ChannelLow, P::SubBottomChannel}) {
        const int channel = argsOf(id).displayChannel;
        h.setChannel(channel, [](DisplayChannelSettings& s) {
            s.AutoNormalizeOn = 1;
            s.AutoTvgOn = 1;
        });
        make(id);
        h.refresh();
        EXPECT_EQ(h.enabled(212), id == P::SubBottomChannel);
        EXPECT_EQ(h.enabled(215), id == P::SubBottomChannel);
    }
}

class ViewPagePalettesTest : public ViewPagesTest {
protected:
    // The palettes are found relative to the working directory, so the test moves into its
    // temporary directory and makes them there. Saving the previous path comes first because
    // TearDown has to return to it.
    void SetUp() override {
        ViewPagesTest::SetUp();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(tmp.path());
        std::filesystem::create_directories(tmp.path() / "palettes");
        // The 35 files exceed the 30 a list offers, and they are created from the last to the
        // first so that creation order cannot pass for name order. The two-digit numbers make name
        // order equal number order: entry 4 is p04.okl.
        for (int i = 34; i >= 0; --i) {
            char name[32];
            std::snprintf(name, sizeof name, "palettes/p%02d.okl", i);
            tmp.write(name, "palette");
        }
    }
    void TearDown() override {
        ViewPagesTest::TearDown();
        // The working directory belongs to the whole process, so later tests would otherwise run
        // inside this test's directory.
        std::filesystem::current_path(previous_);
    }

private:
    std::filesystem::path previous_;
};

// The palettes are set before the page is made, so that loading has to find them in the lists.
// List 1029 serves display 1 and finds p04.okl at entry 4; list 1030 serves display 0, and the
// upper-case name selects nothing because the match is exact.
TEST_F(ViewPagePalettesTest, EachListOffersThirtyAndAChoiceReachesItsDisplay) {
    document.setSideScanPalette(1, "p04.okl");
    document.setSideScanPalette(0, "P05.OKL");
    make(P::Format);
    ASSERT_EQ(h.list(1029)->count(), 30);
    ASSERT_EQ(h.list(1030)->count(), 30);
    EXPECT_EQ(h.list(1029)->currentIndex(), 4);
    EXPECT_EQ(h.list(1030)->currentIndex(), -1) << "letter case differs";
    log.clear();
    h.choose(1030, 6);
    EXPECT_EQ(test::joined(log), "W0p:pal=p06.okl W0s:pal=p06.okl");

    const struct {
        P page;
        int list;
        const char* logged;
    } choices[] = {
        {P::ChannelLow, 1030, "W3p:pal=p02.okl W3s:pal=p02.okl"},
        {P::SubBottomChannel, 1030, "sbW0:pal=p02.okl"},
        {P::FormatSBPP, 1031, "sbW1:pal=p02.okl"},
        {P::FormatSB, 1030, "sbW0:pal=p02.okl"},
        {P::FormatThree, 1031, "W5p:pal=p02.okl W5s:pal=p02.okl"},
        {P::FormatThree, 1029, "W4p:pal=p02.okl W4s:pal=p02.okl"},
        {P::FormatThree, 1030, "W3p:pal=p02.okl W3s:pal=p02.okl"},
    };
    // Entry 2 is p02.okl on each page, so only the receiving views differ. A side-scan display
    // passes the choice to its port and starboard views, a sub-bottom display to its single one,
    // and the log must hold nothing else.
    for (const auto& c : choices) {
        make(c.page);
        ASSERT_EQ(h.list(c.list)->count(), 30);
        log.clear();
        h.choose(c.list, 2);
        EXPECT_EQ(test::joined(log), c.logged) << controlPageClass(c.page).className;
    }
}

// The same id can have different texts, or none, on different classes: 281 is the feet button on
// the one-row grid page but has no text on the two-row page. The rows expect linked displays,
// which is the default, so they name no side.
TEST_F(ViewPagesTest, ToolTipsOfEveryClass) {
    const struct {
        P page;
        int id;
        const char* text;
    } tips[] = {
        {P::Motif, 250, "Distance between low frequency vertical lines [1 - 500]"},
        {P::Motif, 260, "Distance between high frequency horizontal lines [1 - 500]"},
        {P::Motif, 265, "Use feet for low frequency scale distances"},
        {P::Motif, 1163, "Use yards for high frequency scale distances"},
        {P::Motif, 281, "missing toolTip: 281"},
        {P::MotifSS, 252, "Distance between horizontal lines [1 - 500]"},
        {P::MotifSS, 281, "Use feet for scale distances"},
        {P::MotifSB, 254, "Use seconds and milliseconds for scale distances"},
        {P::Format, 481, "Low Frequency zoom factor in percent [1.33 - 800.00]"},
        {P::Format, 243, "High Frequency lines per ping [1 - 8]"},
        {P::Format, 1029, "Select color palette to use for high frequency waterfall display"},
        {P::Format, 1052,
         "High frequency port and starboard display controls are linked when checked"},
        {P::FormatThree, 1872, "Very High Frequency zoom factor in percent [1.33 - 800.00]"},
        {P::FormatThree, 1876, "Very High Frequency lines per ping [1 - 8]"},
        {P::FormatThree, 239, "High Frequency zoom factor in percent [1.33 - 800.00]"},
        {P::FormatThree, 245, "Low Frequency lines per ping [1 - 8]"},
        {P::FormatThree, 1031, "Select color palette to use for very high frequency waterfall display"},
        {P::FormatThree, 1053,
         "Very high frequency port and starboard display controls are linked when checked"},
        {P::FormatSS, 223, "Zoom factor in percent [1.33 - 800.00]"},
        {P::FormatSS, 1051, "Port and starboard display controls are linked when checked"},
        {P::FormatSB, 374, "Lines per ping [1 - 8]"},
        {P::FormatSB, 222, "missing toolTip: 222"},
        {P::FormatSBPP, 1664, "Secondary pulse waterfall zoom factor in percent [1.33 - 800.00]"},
        {P::FormatSBPP, 251, "Secondary pulse waterfall lines per ping [1 - 8]"},
        {P::FormatSBPP, 1031, "Select color palette to use for secondary pulse waterfall display"},
        {P::FormatSBPP, 481, "Primary pulse waterfall zoom factor in percent [1.33 - 800.00]"},
        {P::ChannelMotionTolerant, 214, "Display Gain in dB [-699 - 699]"},
        {P::ChannelMotionTolerant, 221, "Starboard Gain Offset in dB [-699 - 699]"},
        {P::ChannelMotionTolerant, 219, "Set the base display gain"},
        {P::ChannelMotionTolerant, 1779, "Zoom factor in percent [1.33 - 800.00]"},
        {P::ChannelMotionTolerant, 480, "Lines per ping [1 - 8]"},
        {P::ChannelMotionTolerant, 223, "Compression in dB [0 - 30] in 5 dB increments"},
        {P::ChannelMotionTolerant, 292, "missing toolTip: 292"},
        {P::SubBottomChannel, 481, "Zoom factor in percent [1.33 - 800.00]"},
        {P::SubBottomChannel, 216, "Time Variable Gain in dB per 100 meters [-600 - 600]"},
        {P::SubBottomChannel, 250, "Distance between vertical lines [1 - 500]"},
        {P::SubBottomChannel, 1030, "Select color palette to use for waterfall display"},
    };
    for (const auto& t : tips) {
        make(t.page);
        // Asks the page directly rather than the control, so an id with no text on this class can
        // be checked as well.
        EXPECT_EQ(page().toolTip(t.id), std::optional<std::string>(t.text))
            << controlPageClass(t.page).className << " " << t.id;
        // An unknown id still gets a text, with the number in it, and not an empty optional.
        EXPECT_EQ(page().toolTip(9999), std::optional<std::string>("missing toolTip: 9999"));
    }
    // The unlinked texts name the side.
    sideScan(2).linked = 0;
    // The flag was cleared before this call, so the side must already be named when the page first
    // loads, without a click on the link.
    make(P::ChannelMotionTolerant);
    EXPECT_EQ(page().args().title, "Motion Tolerant");
    EXPECT_EQ(tip(479), "Starboard zoom factor in percent [1.33 - 800.00]");
    EXPECT_EQ(tip(1780), "Port lines per ping [1 - 8]");
    sideScan(5).linked = 0;
    make(P::FormatThree);
    EXPECT_EQ(tip(1878), "Very High Frequency Starboard zoom factor in percent [1.33 - 800.00]");
    EXPECT_EQ(tip(1874), "Very High Frequency Port lines per ping [1 - 8]");
}

// Built without make(), which would pass the document. Typing, stepping, clicking and refreshing
// all have to work with the null pointer, and the document's zoom and lines must keep their
// defaults of 100 and 1 with nothing logged.
TEST_F(ViewPagesTest, WithoutADocumentTheHandlersOnlyExchangeData) {
    h.widget = std::make_unique<ControlBarPageWidget>(
        std::make_unique<ViewSettingsPage>(argsOf(P::FormatSS), ControlPageContext{}),
        formatSSLayout());
    h.widget->show();
    h.enter(220, "200");
    h.up(374);
    h.click(1051);
    h.refresh();
    EXPECT_EQ(sideScan(0).zoom[0], 100);
    EXPECT_EQ(sideScan(0).rowsPerLine[0], 1);
    EXPECT_TRUE(log.empty());
}

// Checks only that a picture can be taken and written; how the page looks is left to whoever opens
// the files.
TEST_F(ViewPagesTest, EachPageIsSavedForReview) {
    sideScan(0).horizontalGridOn = 1;
    for (P id : {P::Motif, P::MotifSS, P::MotifSB, P::Format, P::FormatThree, P::FormatSS, P::FormatSB,
                 P::FormatSBPP, P::ChannelLow, P::SubBottomChannel}) {
        make(id);
        h.refresh();
        // Gives the page its preferred size before the picture is taken, so that the image does
        // not depend on the size the window happened to get.
        h.widget->resize(h.widget->sizeHint());
        const QPixmap picture = h.widget->grab();
        EXPECT_FALSE(picture.isNull());
        // The page index follows the class name so that pages sharing a class would still get
        // separate files.
        const std::string name = "view-page-" + std::string(controlPageClass(id).className) + "-" +
                                 std::to_string(pageIndex(id)) + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / name).string())));
    }
}

}  // namespace
}  // namespace qv
