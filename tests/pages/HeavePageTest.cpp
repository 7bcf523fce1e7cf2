// The Heave page on a test-owned display settings and a display document: the heave source radios
// and the swell filter written to channels 0 and 1 once each (never on a refused entry), the
// indicator offset's box bound against its unbounded spin, the switches of the document, the
// secondary absolute-depth switch of the dual-pulse sonars, the tool tips and a picture.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QPixmap>
#include <memory>
#include <string>

#include "display/document/CSubBottomData.h"
#include "pages/HeavePage.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using H = HeavePage;

// The page sits in the harness's window and works on two stores: the display channels of the
// harness, for the heave source and the swell filter, and the state of the document built here,
// for the indicator and the absolute-depth switches. Tests act through the window's controls and
// read those stores back. Each test calls make() before it uses the page.
class HeavePageTest : public test::TempDirTest {
protected:
    // The harness holds the window and is destroyed after the document, being declared before it.
    // Without this reset the page would outlive the document it points to.
    void TearDown() override { h.widget.reset(); }
    void make() {
        // Destroys the old page before the new one is built. The assignment below would build the
        // new one first, and for a moment two pages would share the same settings.
        h.widget.reset();
        ControlPageContext context;
        context.document = &document;
        h.widget = std::make_unique<ControlBarPageWidget>(
            std::make_unique<H>(h.argsOf(ControlPageId::Heave), context, h.services()), heaveLayout());
        // A Qt control counts as visible only when its window is shown too, so the visibility
        // checks depend on this.
        h.widget->show();
    }
    // The cast is unchecked: it holds because make() puts no other kind of page into the window,
    // and it needs make() to have run.
    H& page() { return static_cast<H&>(h.widget->page()); }
    bool checked(int id) const { return qobject_cast<QAbstractButton*>(h.control(id))->isChecked(); }
    DisplayState& state() { return document.state(); }

    test::PageHarness h{48, tmp.file("settings.ini")};
    test::CallLog log;
    test::ViewBank bank{log};
    // Built from the harness's settings and the view bank's table, so it must stay declared after
    // both.
    CSubBottomData document{bank.table,
                            DocumentSetup{h.displaySettings, h.general, h.app.profile(), SystemType{48}, 0, {}}};
};

TEST_F(HeavePageTest, SwellFilterIsClampedAndWrittenOnceToChannelsZeroAndOne) {
    make();
    const struct {
        const char* typed;
        int stored;  // -1: refused
        const char* shown;
    } cases[] = {{"150", 99, " 99"}, {"7", 7, "  7"}, {"-4", 0, "  0"}, {"abc", -1, "  0"}};
    int last = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const int32_t before[] = {h.channel(0).changeCount, h.channel(1).changeCount, h.channel(2).changeCount};
        h.enter(H::SwellFilterBox, c.typed);
        // An accepted entry moves the change count of channels 0 and 1 by exactly one, a refused
        // entry by none. Channel 2 must stand still in either case.
        const int moved = c.stored < 0 ? 0 : 1;
        EXPECT_EQ(h.channel(0).changeCount, before[0] + moved);
        EXPECT_EQ(h.channel(1).changeCount, before[1] + moved);
        EXPECT_EQ(h.channel(2).changeCount, before[2]);
        if (c.stored >= 0) last = c.stored;
        for (int ch : {0, 1}) EXPECT_EQ(h.channel(ch).HeaveTimeConst, last);
        EXPECT_EQ(h.text(H::SwellFilterBox).toStdString(), c.shown);
    }
    // The value is 0 here, so the step down must stop at the lower bound. Of the 101 steps up that
    // follow, 99 reach the upper bound and the last two must change nothing.
    h.down(H::SwellFilterSpin);
    EXPECT_EQ(h.channel(1).HeaveTimeConst, 0);
    for (int i = 0; i < 101; ++i) h.up(H::SwellFilterSpin);
    EXPECT_EQ(h.channel(0).HeaveTimeConst, 99);
    EXPECT_EQ(h.channel(1).HeaveTimeConst, 99);
}

TEST_F(HeavePageTest, RadiosStoreTheHeaveSourceInBothChannels) {
    make();
    // Off comes last on purpose for the check after the loop: the page then shows Off while source
    // 1 is set behind its back, so a wrong early update would be seen.
    const struct {
        int radio;
        int32_t source;
    } cases[] = {{H::SwellFilter, 1}, {H::HeaveSensor, 2}, {H::Off, 0}};
    for (const auto& c : cases) {
        const int32_t before = h.channel(1).changeCount;
        h.click(c.radio);
        EXPECT_EQ(h.channel(0).HeaveSource, c.source);
        EXPECT_EQ(h.channel(1).HeaveSource, c.source);
        EXPECT_EQ(h.channel(1).changeCount, before + 1);
    }
    // A source set elsewhere shows at the next loadSettings, not at a refresh.
    for (int ch : {0, 1}) h.setChannel(ch, [](DisplayChannelSettings& s) { s.HeaveSource = 1; });
    h.refresh();
    EXPECT_TRUE(checked(H::Off));
    page().loadSettings();
    h.refresh();
    EXPECT_TRUE(checked(H::SwellFilter));
}

TEST_F(HeavePageTest, OffsetSpinHasNoBoundWhileTheBoxHas) {
    make();
    // Each click adds one pixel, so 600 clicks from 0 pass the box's limit of 500 unhindered.
    // Committing that same 600 in the box then pulls it back to 500, and -900 becomes -500.
    for (int i = 0; i < 600; ++i) h.up(H::IndicatorOffsetSpin);
    EXPECT_EQ(state().heaveIndicatorOffset, 600);
    EXPECT_EQ(h.text(H::IndicatorOffset).toStdString(), "600");
    h.enter(H::IndicatorOffset, "600");
    EXPECT_EQ(state().heaveIndicatorOffset, 500);
    h.enter(H::IndicatorOffset, "-900");
    EXPECT_EQ(state().heaveIndicatorOffset, -500);
}

TEST_F(HeavePageTest, SwitchesReachTheDocumentAndRefreshShowsChangesMadeElsewhere) {
    make();
    // The secondary switch stays hidden on a new page until the first refresh, so this comes
    // before the clicks.
    h.refresh();
    h.click(H::HeaveIndicator);
    EXPECT_EQ(state().heaveIndicator, 1);
    h.click(H::AbsoluteDepth);
    EXPECT_EQ(state().subBottom[0].absoluteDepthDisplay, 1);
    h.click(H::AbsoluteDepthSecondary);
    EXPECT_EQ(state().subBottom[1].absoluteDepthDisplay, 1);
    // Written straight to the document. A refresh is enough to show it, unlike the heave source,
    // which waits for loadSettings.
    state().heaveIndicator = 0;
    h.refresh();
    EXPECT_FALSE(checked(H::HeaveIndicator));
}

TEST_F(HeavePageTest, SecondaryAbsoluteDepthShowsOnTheDualPulseTypesOnly) {
    for (int type : {5, 48, 49, 64, 65, 68, 75}) {
        SCOPED_TRACE(type);
        // Set before make(), so each page is built under its own type. The document keeps the 48
        // it was built with, so what differs between the rounds comes from the application's type
        // alone.
        h.app.systemType = SystemType{type};
        make();
        // Hidden at first on the dual-pulse types too; it is the refresh that decides.
        EXPECT_FALSE(h.control(H::AbsoluteDepthSecondary)->isVisible());
        h.refresh();
        EXPECT_EQ(h.control(H::AbsoluteDepthSecondary)->isVisible(), type == 48 || type == 49 || type == 68);
        EXPECT_TRUE(h.control(H::AbsoluteDepth)->isVisible());
    }
}

// The swell filter's number is the count of pings the processing averages (a larger number
// smooths more), not a weight of the last return.
TEST_F(HeavePageTest, TheSwellFilterIsLabelledAsPingsAveraged) {
    make();
    QStringList labels;
    for (const QLabel* label : h.widget->findChildren<QLabel*>())
        if (label->text().startsWith("Swell Filter")) labels << label->text();
    // Comparing the whole list also proves that no second label starts with these words.
    EXPECT_EQ(labels, QStringList{"Swell Filter (pings averaged):"});
    EXPECT_EQ(page().toolTip(H::SwellFilterBox),
              std::optional<std::string>("Number of pings the swell filter averages [0 - 99], 0 off"));
}

TEST_F(HeavePageTest, ToolTipsAndAPicture) {
    make();
    const struct {
        int id;
        const char* text;
    } tips[] = {
        {1000, "No Heave compensation"},
        {1001, "Compensate using heave sensor input"},
        {1002, "Compensate using a swell filter"},
        {228, "Number of pings the swell filter averages [0 - 99], 0 off"},
        {500, "Number of pixels to offset the Heave Indicator"},
        {499, "Display Heave Indicator in waterfall when checked"},
        {1219, "Use Absolute Depth for primary pulse display"},
        {1220, "Use Absolute Depth for secondary pulse display"},
        {1003, "missing toolTip: 1003"},
    };
    // The last entry has no tip of its own: the page answers with a text naming the id, not with
    // an empty optional.
    for (const auto& t : tips) EXPECT_EQ(page().toolTip(t.id), std::optional<std::string>(t.text));
    h.refresh();
    // Gives the window its preferred size before it is drawn, so the picture does not depend on
    // the size it was shown with.
    h.widget->resize(h.widget->sizeHint());
    const QPixmap picture = h.widget->grab();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / "heave-page.png").string())));
}

}  // namespace
}  // namespace qv
