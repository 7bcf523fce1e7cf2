// The bottom-track pages on a test-owned display settings and a display document: the threshold
// and minimum altitude through their boxes and spins (one change per channel written, none on
// a refused entry), the channels each class writes, the track source radios, the indicator and
// its offset, what each refresh picks up from other writers, the greying once a topside peer
// has sent bottom-track settings, the tool tips of every class and a picture of each page.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPixmap>
#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "display/document/CSubBottomData.h"
#include "pages/BottomTrackPage.h"
#include "tests/display/document/DocumentFakes.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using P = ControlPageId;
using B = BottomTrackPage;

// Checks the bottom-track pages against real settings and a real display document, both owned by
// the fixture. A test makes a page by its id, types or clicks through the harness, and then
// compares the channels' change counters, the stored values and the shown text. Several tests make
// one page after another on the same settings, so values left by one page are still there for the
// next. Changes by other writers are imitated by writing to the settings or the document directly
// and calling refresh.
class BottomTrackPagesTest : public test::TempDirTest {
protected:
    // The page holds a pointer to the document, and members are destroyed in reverse order,
    // document before harness. Dropping the window here keeps the page from outliving what it
    // points to.
    void TearDown() override { h.widget.reset(); }

    void make(P id) {
        // The old page goes first; otherwise it would still exist while its successor is being
        // built, because the assignment below releases it only afterwards.
        h.widget.reset();
        ControlPageContext context;
        context.document = &document;
        h.widget = std::make_unique<ControlBarPageWidget>(std::make_unique<B>(h.argsOf(id), context, h.services()),
                                                          bottomTrackLayout(id));
        h.widget->show();
    }
    // The cast holds because make() puts nothing but a BottomTrackPage into the window. Call it
    // only after make().
    B& page() { return static_cast<B&>(h.widget->page()); }
    // Snapshot of the change counters of channels 0 to 5. Taken before and after an entry, two
    // snapshots tell how many times each channel was written, which the stored values alone could
    // not show.
    std::array<int32_t, 6> counts() const {
        std::array<int32_t, 6> out{};
        for (int c = 0; c < 6; ++c) out[static_cast<size_t>(c)] = h.channel(c).changeCount;
        return out;
    }
    bool checked(int id) const { return qobject_cast<QAbstractButton*>(h.control(id))->isChecked(); }
    DisplayState& state() { return document.state(); }

    // The declaration order matters: the bank needs the log, and the document is built from the
    // bank's table and the harness's settings, so each must exist before the next.
    test::PageHarness h{75, tmp.file("settings.ini")};
    test::CallLog log;
    test::ViewBank bank{log};
    CSubBottomData document{bank.table,
                            DocumentSetup{h.displaySettings, h.general, h.app.profile(), SystemType{75}, 0, {}}};
};

// The accepted range is -18 to -8: -25 is stored as -18 and -3 as -8, while text that gives no
// usable number leaves the stored -10 and puts it back into the box. NaN marks the refused rows
// because no accepted threshold can equal it. The shown text is padded to three characters, hence
// the blank in \" -8\".
TEST_F(BottomTrackPagesTest, ThresholdIsClampedAndWrittenOnceToTheClassChannels) {
    const struct {
        P page;
        const char* typed;
        float stored;  // channel 0 (and 1 on the SBPP page); NaN: refused
        const char* shown;
        bool channel1;
    } cases[] = {
        {P::BottomSB, "-25", -18, "-18", false},  {P::BottomSB, "-3", -8, " -8", false},
        {P::BottomGantor, "-12", -12, "-12", false}, {P::BottomSBPP, "-25", -18, "-18", true},
        {P::BottomSBPP, "-9", -9, " -9", true},    {P::BottomSB, "abc", NAN, "-10", false},
        {P::BottomSBPP, "nan", NAN, "-10", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(controlPageClass(c.page).className) + " " + c.typed);
        // The settings outlive each case, so both channels are put back to -10 and unchanged
        // before the next page is made.
        for (int ch : {0, 1}) h.setChannel(ch, [](DisplayChannelSettings& s) {
                s.TrackThreshold = -10;
                s.trackChanged = 0;
            });
        make(c.page);
        // Taken after make(), so that writes from the reset above or from building the page do not
        // count.
        const auto before = counts();
        h.enter(B::Threshold, c.typed);
        const auto after = counts();
        const bool refused = std::isnan(c.stored);
        EXPECT_EQ(after[0], before[0] + (refused ? 0 : 1));
        EXPECT_EQ(after[1], before[1] + (c.channel1 ? 1 : 0));
        // Channels 2 to 5 must stay untouched whichever page is used.
        for (int ch = 2; ch < 6; ++ch) EXPECT_EQ(after[static_cast<size_t>(ch)], before[static_cast<size_t>(ch)]);
        EXPECT_EQ(h.channel(0).TrackThreshold, refused ? -10.0f : c.stored);
        EXPECT_EQ(h.channel(0).trackChanged, refused ? 0 : 1);
        EXPECT_EQ(h.channel(1).TrackThreshold, c.channel1 ? c.stored : -10.0f);
        EXPECT_EQ(h.text(B::Threshold).toStdString(), c.shown);
    }
}

TEST_F(BottomTrackPagesTest, ThresholdSpinStepsOneDecibelWithinTheRange) {
    h.setChannel(0, [](DisplayChannelSettings& s) { s.TrackThreshold = -9; });
    make(P::BottomSB);
    h.up(B::ThresholdSpin);
    // The first step reaches the upper bound, -9 to -8, and this one must stay there.
    h.up(B::ThresholdSpin);
    EXPECT_EQ(h.channel(0).TrackThreshold, -8.0f);
    EXPECT_EQ(h.text(B::Threshold).toStdString(), " -8");
    // Ten steps lead from -8 to -18; the last two run against the lower bound.
    for (int i = 0; i < 12; ++i) h.down(B::ThresholdSpin);
    EXPECT_EQ(h.channel(0).TrackThreshold, -18.0f);
    EXPECT_EQ(h.channel(0).trackChanged, 1);
}

TEST_F(BottomTrackPagesTest, MinimumAltitudeReachesFiveChannelsOnceEach) {
    for (P id : {P::BottomGantor, P::BottomSB, P::BottomSBPP, P::BottomSS, P::BottomVYR}) {
        SCOPED_TRACE(controlPageClass(id).className);
        make(id);
        auto before = counts();
        // Above the limit of 6000, so it is clamped. It is a real change on every page of the
        // loop, since the page before leaves 2.5 behind.
        h.enter(B::MinimumAltitude, "7000");
        auto after = counts();
        for (int ch = 0; ch < 6; ++ch) {
            // Channel 5 is the one channel that the minimum altitude leaves alone.
            const bool written = ch != 5;
            EXPECT_EQ(after[static_cast<size_t>(ch)], before[static_cast<size_t>(ch)] + (written ? 1 : 0)) << ch;
            if (written) {
                EXPECT_EQ(h.channel(ch).Holdoff, 6000.0f);
                EXPECT_EQ(h.channel(ch).trackChanged, 1);
            }
        }
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), "6000.00");
        before = after;
        // A refused entry writes no channel and brings the stored altitude back into the box.
        h.enter(B::MinimumAltitude, "x");
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), "6000.00");
        h.down(B::MinimumAltitudeSpin);
        EXPECT_EQ(h.channel(2).Holdoff, 5999.0f);
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), "5999.00");
        // Fractions are kept, and the box shows two decimals.
        h.enter(B::MinimumAltitude, "2.5");
        EXPECT_EQ(h.channel(1).Holdoff, 2.5f);
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), "2.50");
    }
}

TEST_F(BottomTrackPagesTest, IndicatorAndItsOffsetReachTheDocument) {
    make(P::BottomSB);
    h.click(B::Indicator);
    EXPECT_EQ(state().bottomIndicator, 1);
    h.click(B::Indicator);
    EXPECT_EQ(state().bottomIndicator, 0);
    h.enter(B::Offset, "600");
    EXPECT_EQ(state().bottomIndicatorOffset, 500);
    EXPECT_EQ(h.text(B::Offset).toStdString(), "500");
    h.up(B::OffsetSpin);
    EXPECT_EQ(state().bottomIndicatorOffset, 500);
    // Starts one step above the lower bound: the first step down gives -500 and the second must
    // not pass it.
    h.enter(B::Offset, "-499");
    h.down(B::OffsetSpin);
    h.down(B::OffsetSpin);
    EXPECT_EQ(state().bottomIndicatorOffset, -500);
    EXPECT_EQ(h.text(B::Offset).toStdString(), "-500");
}

TEST_F(BottomTrackPagesTest, SourceRadiosSetTheTrackSource) {
    make(P::BottomGantor);
    h.click(B::SideScanSource);
    EXPECT_EQ(h.general.getTrackSource(), 2);
    h.click(B::SubBottomSource);
    EXPECT_EQ(h.general.getTrackSource(), 0);
    // Leaves the source at 2, which neither radio of the next page stands for (they set 0 and 1),
    // so that page must open with both unchecked.
    h.click(B::SideScanSource);

    make(P::BottomSBPP);
    h.refresh();
    EXPECT_FALSE(checked(B::PrimarySource));
    EXPECT_FALSE(checked(B::SecondarySource));
    h.click(B::SecondarySource);
    EXPECT_EQ(h.general.getTrackSource(), 1);
    h.click(B::PrimarySource);
    EXPECT_EQ(h.general.getTrackSource(), 0);
    EXPECT_FALSE(h.control(B::TrackBottom)->isVisible());
}

TEST_F(BottomTrackPagesTest, RefreshPicksUpWhatEachClassWatches) {
    // Changes another writer makes; the SS and VYR pages show them only after loadSettings.
    for (P id : {P::BottomGantor, P::BottomSBPP, P::BottomSS, P::BottomVYR}) {
        SCOPED_TRACE(controlPageClass(id).className);
        for (int ch : {0, 1, 2}) h.setChannel(ch, [](DisplayChannelSettings& s) { s.Holdoff = 1; });
        h.general.setTrackSource(0);
        make(id);
        // Settles the page on an altitude of 1, so that what shows later can only come from the
        // changes below.
        h.refresh();
        for (int ch : {0, 1, 2}) h.setChannel(ch, [](DisplayChannelSettings& s) { s.Holdoff = 42; });
        h.general.setTrackSource(1);
        h.refresh();
        // These two classes notice the new values at a plain refresh and show 42.00; the other two
        // go on showing 1.00 until loadSettings reads the settings again.
        const bool watches = id == P::BottomGantor || id == P::BottomSBPP;
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), watches ? "42.00" : "1.00");
        page().loadSettings();
        h.refresh();
        EXPECT_EQ(h.text(B::MinimumAltitude).toStdString(), "42.00");
    }
    make(P::BottomSB);
    h.refresh();
    // Written straight into the document's state, past the page; the next refresh must still show
    // it.
    state().bottomIndicatorOffset = 17;
    h.refresh();
    EXPECT_EQ(h.text(B::Offset).toStdString(), " 17");
}

TEST_F(BottomTrackPagesTest, TopsideSettingsGreyTheGantorTrackControlsForGood) {
    make(P::BottomGantor);
    h.refresh();
    const int ids[] = {B::Threshold, B::MinimumAltitude, B::SubBottomSource, B::SideScanSource};
    for (int id : ids) EXPECT_TRUE(h.enabled(id)) << id;
    h.general.remoteTrackLock.store(1);
    h.refresh();
    for (int id : ids) EXPECT_FALSE(h.enabled(id)) << id;
    EXPECT_TRUE(h.enabled(B::Indicator));
    // Clearing the lock does not free the controls: once the page has seen it set, they stay grey.
    // The indicator is never part of this greying.
    h.general.remoteTrackLock.store(0);
    h.refresh();
    for (int id : ids) EXPECT_FALSE(h.enabled(id)) << id;
}

TEST_F(BottomTrackPagesTest, ToolTipsOfEveryClassAndAPictureOfEachPage) {
    const struct {
        P page;
        int id;
        const char* text;
    } tips[] = {
        {P::BottomGantor, 240, "Sub-Bottom bottom track threshold in dB [-18  -  -8]"},
        {P::BottomGantor, 1901, "Track using the Sidescan source"},
        {P::BottomGantor, 237, "missing toolTip: 237"},
        {P::BottomSB, 237, "Bottom tracker active when checked"},
        {P::BottomSB, 242, "Number of pixels to offset the Bottom Track Indicator [-500 - 500]"},
        {P::BottomSBPP, 1669, "Track using the primary pulse source"},
        {P::BottomSBPP, 1670, "Track using the secondary pulse source"},
        {P::BottomSS, 248, "Minimum distance to the Bottom in meters [0 - 6000]"},
        {P::BottomSS, 239, "missing toolTip: 239"},
        {P::BottomVYR, 238, "Display Ice Indicator in waterfall when checked"},
        {P::BottomVYR, 241, "Number of pixels to offset the Ice Track Indicator [-500 - 500]"},
        {P::BottomVYR, 247, "Minimum distance to the Ice in yards [0 - 6000]"},
    };
    for (const auto& t : tips) {
        // The tool tips depend on the class, so each row makes its own page; an id that the class
        // has no text for yields the \"missing toolTip\" string rather than an empty result.
        make(t.page);
        EXPECT_EQ(page().toolTip(t.id), std::optional<std::string>(t.text)) << controlPageClass(t.page).className;
    }
    for (P id : {P::BottomGantor, P::BottomSB, P::BottomSBPP, P::BottomSS, P::BottomVYR}) {
        make(id);
        h.refresh();
        // Sized to its hint before the grab, so that the picture holds the whole page at its
        // natural size.
        h.widget->resize(h.widget->sizeHint());
        const QPixmap picture = h.widget->grab();
        EXPECT_FALSE(picture.isNull());
        // The class name keeps the five pictures from overwriting one another.
        const std::string name = "bottom-page-" + std::string(controlPageClass(id).className) + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / name).string())));
    }
}

}  // namespace
}  // namespace qv
