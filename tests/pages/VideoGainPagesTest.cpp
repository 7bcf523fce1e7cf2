// The video gain pages on the real display settings: the gain row's arithmetic and formats, which
// record and which copies each row writes, the change count of every commit and step, the
// refresh protocol that keeps typed text, what the side-scan processing's normalisation shows,
// the tool tips of the five classes, and a picture of each page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <cmath>
#include <cstdint>
#include <memory>

#include "display/processing/DisplayChannelProcessor.h"
#include "pages/PageFormat.h"
#include "pages/PageLayout.h"
#include "pages/VideoGainPage.h"
#include "tests/display/processing/ProcessingFixture.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using P = ControlPageId;

// A page id without its own case gets the side-scan layout silently, so a test of another page
// needs a case here first.
const ui::FormLayout& layoutOf(P id) {
    switch (id) {
        case P::Display:
            return displayLayout();
        case P::DisplayThree:
            return displayThreeLayout();
        case P::DisplaySB:
            return displaySBLayout();
        case P::DisplaySBPP:
            return displaySBPPLayout();
        case P::DisplayVYR:
            return displayVYRLayout();
        default:
            return displaySSLayout();
    }
}

// Tests build a page with make(), change the settings through the harness or the controls, and
// then read back both the stored record and the text in the box. The settings file lies in the
// test's own temporary directory, so no test sees the values of another.
class VideoGainTest : public test::TempDirTest {
protected:
    // The harness keeps the page it made last as its widget. A test may call this again to go on
    // with another page over the same settings.
    ControlBarPageWidget& make(P id) { return h.make<VideoGainPage>(id, layoutOf(id)); }
    // Tests compare this with a value taken just before the action, because setting up a channel
    // may move the count as well.
    int32_t count(int ch) const { return h.channel(ch).changeCount; }
    // Sends the event straight to the box, so the test does not depend on which window is active.
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack.
    void loseFocus(int id) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(h.box(id), &out);
    }

    // The base class is constructed before this member, so the temporary directory already exists
    // when the file name is taken from it.
    test::PageHarness h{27, tmp.file("settings.ini")};
};

TEST(VideoGainFormats, PrintedByteForByte) {
    EXPECT_EQ(formatInt3(5), "  5");
    // Three is the least width, not a limit: a longer number is printed whole.
    EXPECT_EQ(formatInt3(-600), "-600");
    EXPECT_EQ(formatGain(19.25f), " 19");
    // Rounded to the nearest whole number, not cut off: -698.75 gives -699. The stored user gain
    // is truncated instead, and the tests below depend on this difference.
    EXPECT_EQ(formatGain(-698.75f), "-699");
    EXPECT_EQ(formatGainTotal(18.5f), "  18.5 ");
    // Exactly halfway between two tenths, so the even digit wins and .25 prints as .2. The total
    // 18.25 further down becomes 18.2 in the same way.
    EXPECT_EQ(formatGainTotal(-1200.25f), "-1200.2 ");
}

TEST_F(VideoGainTest, TheGainBoxShowsTheTotalAndStoresTheTruncatedUserGain) {
    // The box shows user gain plus reference gain. With a user gain of 0 the total is 12.25,
    // printed as 12.
    h.setChannel(2, [](DisplayChannelSettings& s) { s.RefGain0 = 12.25f; });
    make(P::DisplaySS);
    EXPECT_EQ(h.text(212), " 12");
    int32_t before = count(2);
    // 20 - 12.25 = 7.75 is stored as 7, and the total in force is then 19.25, shown as 19.
    h.enter(212, "20");
    EXPECT_EQ(h.channel(2).Gain, 7);
    EXPECT_EQ(h.channel(2).Gain2, 7);
    EXPECT_EQ(h.text(212), " 19") << "the truncation is visible";
    EXPECT_EQ(count(2), before + 1);

    // Only the total is clamped: the stored gain lies beyond -699.
    h.enter(212, "-699");
    EXPECT_EQ(h.channel(2).Gain, -711);
    EXPECT_EQ(h.text(212), "-699");
    EXPECT_EQ(count(2), before + 2);

    // Not a number: the value in force is shown again and nothing changes.
    h.enter(212, "abc");
    EXPECT_EQ(h.text(212), "-699");
    EXPECT_EQ(count(2), before + 2);
    // Decimal reading of what the operator types.
    h.enter(212, "013");
    EXPECT_EQ(h.channel(2).Gain, 0) << "13 - 12.25 truncated";
    EXPECT_EQ(h.text(212), " 12");
}

// A reference gain far outside the gain range (a settings file may hold any float) or NaN:
// the stored gain saturates and the page prints the total in force into the box.
TEST_F(VideoGainTest, AnyReferenceGainCommitsASaturatedGain) {
    struct Case {
        float reference;
        int32_t stored;
        const char* shown;
    };
    // For 3.0e9 the difference is below the 32-bit range, so INT32_MIN is stored and the total is
    // 3000000000 - 2147483648 = 852516352. The negative case mirrors it, and the sum is done in
    // float, where INT32_MAX rounds up to 2147483648. With NaN the typed 20 is stored unchanged,
    // but the total is still NaN.
    const Case cases[] = {
        {12.25f, 7, " 19"},
        {3.0e9f, INT32_MIN, "852516352"},
        {-3.0e9f, INT32_MAX, "-852516352"},
        {std::nanf(""), 20, "nan"},
    };
    make(P::DisplaySS);
    for (const Case& c : cases) {
        // There is no refresh before the entry, so the commit has to use the reference in the
        // record at that moment and not the one the page last showed.
        h.setChannel(2, [&](DisplayChannelSettings& s) { s.RefGain0 = c.reference; });
        h.enter(212, "20");
        EXPECT_EQ(h.channel(2).Gain, c.stored) << c.reference;
        EXPECT_EQ(h.channel(2).Gain2, c.stored) << c.reference;
        // The box holds four characters; the page prints the whole total.
        EXPECT_EQ(h.widget->page().find(212)->text, c.shown) << c.reference;
    }
}

TEST_F(VideoGainTest, BoxesAndSpinsOfARowClampStepAndCountOneChangeEach) {
    make(P::DisplaySS);
    // One action on the row: text typed into a box, or one step of a spin, with the field it must
    // change and the text it must leave in the box.
    struct Step {
        const char* what;
        int id;           // box, or spin when typed is null
        const char* typed;
        int delta;        // spin: as the up-down control reports it (negative up)
        // A pointer to member lets one loop check whichever field the step is about.
        int32_t DisplayChannelSettings::*field;
        int32_t expected;
        const char* shown;
    };
    // The order matters, because each step starts from the values the earlier ones left.
    // Compression goes 17 to 15, then 30, stays at 30, drops to 25 and returns to 30. TVG is held
    // at -600 before it steps up to -599, and max TVG at 600 before it steps down to 599.
    const Step steps[] = {
        {"compression rounds down", 222, "17", 0, &DisplayChannelSettings::Compression, 15, " 15"},
        {"compression clamps", 222, "31", 0, &DisplayChannelSettings::Compression, 30, " 30"},
        {"compression at the top", 223, nullptr, -1, &DisplayChannelSettings::Compression, 30, " 30"},
        {"compression down", 223, nullptr, 1, &DisplayChannelSettings::Compression, 25, " 25"},
        {"compression up", 223, nullptr, -1, &DisplayChannelSettings::Compression, 30, " 30"},
        {"tvg clamps", 215, "-900", 0, &DisplayChannelSettings::TVG, -600, "-600"},
        {"tvg at the bottom", 216, nullptr, 1, &DisplayChannelSettings::TVG, -600, "-600"},
        {"tvg up", 216, nullptr, -1, &DisplayChannelSettings::TVG, -599, "-599"},
        {"max tvg", 217, "700", 0, &DisplayChannelSettings::TVGLimit, 600, "600"},
        {"max tvg down", 218, nullptr, 1, &DisplayChannelSettings::TVGLimit, 599, "599"},
        {"gain step", 214, nullptr, -1, &DisplayChannelSettings::Gain, 1, "  1"},
        {"starboard", 220, "-800", 0, &DisplayChannelSettings::gainOffset2, -699, "-699"},
        {"starboard at the bottom", 221, nullptr, 1, &DisplayChannelSettings::gainOffset2, -699, "-699"},
    };
    for (const Step& s : steps) {
        const int32_t before = count(2);
        if (s.typed) h.enter(s.id, s.typed);
        else if (s.delta < 0) h.up(s.id);
        else h.down(s.id);
        const DisplayChannelSettings c = h.channel(2);
        EXPECT_EQ(c.*(s.field), s.expected) << s.what;
        // A step against a limit counts as a change too, although the value stays the same.
        EXPECT_EQ(count(2), before + 1) << s.what;
        // A spin has no text of its own. Its buddy is the box that shows the value.
        const int box = s.typed ? s.id : h.widget->page().find(s.id)->buddy;
        EXPECT_EQ(h.text(box), s.shown) << s.what;
    }
    // A side-scan row keeps both copies alike.
    const DisplayChannelSettings c = h.channel(2);
    EXPECT_EQ(c.Compression2, c.Compression);
    EXPECT_EQ(c.TVG2, c.TVG);
    EXPECT_EQ(c.TVGLimit2, c.TVGLimit);
    EXPECT_EQ(c.Gain2, c.Gain);

    // From 5 the spin goes to 0; a zero change only prints the value back.
    h.setChannel(2, [](DisplayChannelSettings& s) { s.Compression = 5; });
    h.down(223);
    EXPECT_EQ(h.channel(2).Compression, 0);
    const int32_t before = count(2);
    // Calls the page directly, since up() and down() always move by a step.
    h.widget->page().spin(223, 0);
    EXPECT_EQ(count(2), before);
    EXPECT_EQ(h.text(222), "  0");
}

TEST_F(VideoGainTest, TheStarboardBoxEditsItsOffsetAndTheTotalsAddEachSidesParts) {
    // Each side adds three parts. Port is Gain + RefGain0 + gainOffset = 4 + 12.25 + 2 = 18.25.
    // Starboard is Gain2 + RefGain1 + gainOffset2 = 3 + 10.5 + 0 = 13.5, and an offset of 5 makes
    // it 18.5.
    h.setChannel(2, [](DisplayChannelSettings& s) {
        s.Gain = 4;
        s.RefGain0 = 12.25f;
        s.gainOffset = 2;
        s.Gain2 = 3;
        s.RefGain1 = 10.5f;
    });
    make(P::DisplaySS);
    EXPECT_EQ(h.text(1079), "  18.2 ");
    EXPECT_EQ(h.text(1080), "  13.5 ");
    h.enter(220, "5");
    EXPECT_EQ(h.channel(2).gainOffset2, 5);
    EXPECT_EQ(h.channel(2).gainOffset, 2) << "the port offset is only read";
    EXPECT_EQ(h.text(1080), "  18.5 ");
}

TEST_F(VideoGainTest, SubBottomRowsWriteOnlyTheFirstCopiesAndTheDualPageEditsBothChannels) {
    for (int ch : {0, 1}) {
        // The second copies get values that no entry below produces, so a stray write to one of
        // them shows up in the checks.
        h.setChannel(ch, [](DisplayChannelSettings& s) {
            s.Gain2 = s.TVG2 = s.TVGLimit2 = s.Compression2 = 77;
            s.gainOffset2 = 7;
        });
    }
    make(P::DisplaySBPP);
    // Control ids have meaning only within a layout: 220 is the starboard offset box on the
    // side-scan page and a button here.
    EXPECT_EQ(h.control(220)->metaObject()->className(), std::string("QPushButton")) << "the lower Normalize";
    h.enter(221, "40");   // lower row: primary, channel 0
    h.enter(224, "30");
    h.enter(225, "20");
    h.enter(226, "10");
    h.enter(212, "-40");  // upper row: secondary, channel 1
    // The spin of the upper row's TVG, which goes from 0 to 1 in channel 1 only.
    h.up(216);
    const DisplayChannelSettings primary = h.channel(0), secondary = h.channel(1);
    EXPECT_EQ(primary.Gain, 40);
    EXPECT_EQ(primary.TVG, 30);
    EXPECT_EQ(primary.TVGLimit, 20);
    EXPECT_EQ(primary.Compression, 10);
    EXPECT_EQ(secondary.Gain, -40);
    EXPECT_EQ(secondary.TVG, 1);
    for (const DisplayChannelSettings& c : {primary, secondary}) {
        EXPECT_EQ(c.Gain2, 77);
        EXPECT_EQ(c.TVG2, 77);
        EXPECT_EQ(c.TVGLimit2, 77);
        EXPECT_EQ(c.Compression2, 77);
        EXPECT_EQ(c.gainOffset2, 7);
    }
    // Normalize of the lower row and Norm TVG of the upper.
    h.click(220);
    h.click(292);
    EXPECT_EQ(h.channel(0).normalizeRequest, 1);
    EXPECT_EQ(h.channel(0).Gain, 0);
    // A side-scan row clears both copies of the gain when it normalises. A sub-bottom row clears
    // only the first, so the 77 must survive.
    EXPECT_EQ(h.channel(0).Gain2, 77);
    EXPECT_EQ(h.channel(1).autoTvgRequest, 1);
    // Norm TVG raises its own request and must not ask for a normalisation as well.
    EXPECT_EQ(h.channel(1).normalizeRequest, 0);
}

TEST_F(VideoGainTest, NormalizeAndNormTvgRaiseTheirRequestsOnceEach) {
    // Total 9 + 20 = 29. Clearing the user gain leaves the reference of 20, which is what the box
    // shows after the refresh.
    h.setChannel(3, [](DisplayChannelSettings& s) {
        s.Gain = s.Gain2 = 9;
        s.RefGain0 = 20;
    });
    make(P::Display);
    const int32_t before = count(3);
    h.click(227);  // "High:" row
    EXPECT_EQ(h.channel(3).normalizeRequest, 1);
    EXPECT_EQ(h.channel(3).Gain, 0);
    EXPECT_EQ(h.channel(3).Gain2, 0);
    // The request and both cleared gains go out as a single change.
    EXPECT_EQ(count(3), before + 1);
    EXPECT_EQ(h.text(228), " 29") << "the page prints nothing until its refresh";
    h.refresh();
    EXPECT_EQ(h.text(228), " 20");
    EXPECT_EQ(h.channel(2).normalizeRequest, 0) << "the low row is another channel";

    // The side-scan page edits channel 2, which the click on the high row above left alone.
    make(P::DisplaySS);
    h.click(292);
    EXPECT_EQ(h.channel(2).autoTvgRequest, 1);
    EXPECT_EQ(h.channel(2).normalizeRequest, 0);
}

// The three-frequency gain page (no system type places it): one side-scan row per frequency on
// display channels 4, 3 and 2, each writing only its own record; a change made elsewhere shows
// at the next refresh and the processing's automatic values grey only their own row's boxes.
TEST_F(VideoGainTest, TheThreeFrequencyPageEditsChannelsFourThreeAndTwo) {
    make(P::DisplayThree);
    EXPECT_EQ(h.widget->objectName(), "proppageDisplayThree");
    EXPECT_EQ(h.widget->page().args().title, "Video Gains");
    // The control ids of one row. They follow no common pattern between the rows, so each is
    // listed.
    struct Row {
        int channel;
        int gain, tvgSpin, maxTvg, compression, starboard, portTotal, starboardTotal, normalize;
    };
    const Row rows[] = {{4, 1860, 1863, 1864, 1866, 1868, 1085, 1086, 1870},
                        {3, 228, 231, 232, 236, 234, 1081, 1082, 227},
                        {2, 212, 216, 217, 222, 220, 1083, 1084, 219}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channel);
        // Taken before anything touches the row's channel. At the end of the edits the other five
        // channels must still have these counts.
        std::array<int32_t, 6> others{};
        for (int ch = 0; ch < 6; ++ch) others[static_cast<size_t>(ch)] = count(ch);
        h.setChannel(r.channel, [](DisplayChannelSettings& s) { s.RefGain0 = 2.5f; });
        h.refresh();
        // Taken after the reference was set and shown, so that only the five edits below are
        // counted.
        const int32_t before = count(r.channel);
        h.enter(r.gain, "20");
        h.up(r.tvgSpin);
        h.enter(r.maxTvg, "700");
        h.enter(r.compression, "17");
        h.enter(r.starboard, "-3");
        const DisplayChannelSettings c = h.channel(r.channel);
        // 20 - 2.5 = 17.5 is truncated to 17 and written to both copies.
        EXPECT_EQ(c.Gain, 17);
        EXPECT_EQ(c.Gain2, 17);
        EXPECT_EQ(c.TVG, 1);
        EXPECT_EQ(c.TVG2, 1);
        EXPECT_EQ(c.TVGLimit, 600);
        EXPECT_EQ(c.TVGLimit2, 600);
        EXPECT_EQ(c.Compression, 15);
        EXPECT_EQ(c.Compression2, 15);
        EXPECT_EQ(c.gainOffset2, -3);
        // Five edits, one change each: gain, TVG step, max TVG, compression and starboard offset.
        EXPECT_EQ(count(r.channel), before + 5);
        // The total is 17 + 2.5 = 19.5. The gain box rounds the tie to the even 20, while the
        // total beside it keeps the tenth.
        EXPECT_EQ(h.text(r.gain), " 20");
        EXPECT_EQ(h.text(r.portTotal), "  19.5 ");
        // Starboard has its own reference, still 0 here: 17 + 0 - 3 = 14.
        EXPECT_EQ(h.text(r.starboardTotal), "  14.0 ");
        for (int ch = 0; ch < 6; ++ch) {
            if (ch != r.channel) {
                EXPECT_EQ(count(ch), others[static_cast<size_t>(ch)]) << "channel " << ch;
            }
        }
        h.click(r.normalize);
        EXPECT_EQ(h.channel(r.channel).normalizeRequest, 1);
        EXPECT_EQ(h.channel(r.channel).Gain, 0);
        // Changed elsewhere: shown at the next refresh.
        h.setChannel(r.channel, [](DisplayChannelSettings& s) { s.TVGLimit = 44; });
        h.refresh();
        EXPECT_EQ(h.text(r.maxTvg), " 44");
        // Only the reference of 2.5 is left, and the tie rounds to the even 2.
        EXPECT_EQ(h.text(r.gain), "  2") << "the normalised gain is the reference";
    }

    // Each flag greys a different box: automatic normalising the gain box, automatic TVG the TVG
    // box. They are set on different channels to show that neither reaches into another row.
    h.setChannel(4, [](DisplayChannelSettings& s) { s.AutoNormalizeOn = 1; });
    h.setChannel(2, [](DisplayChannelSettings& s) { s.AutoTvgOn = 1; });
    h.refresh();
    EXPECT_FALSE(h.enabled(1860));
    EXPECT_TRUE(h.enabled(1862));
    EXPECT_TRUE(h.enabled(1861)) << "the spin still steps";
    EXPECT_TRUE(h.enabled(228));
    EXPECT_TRUE(h.enabled(230));
    EXPECT_TRUE(h.enabled(212));
    EXPECT_FALSE(h.enabled(215));
}

TEST_F(VideoGainTest, EnterCommitsOnceAndAFullBoxCommitsWhatWasTyped) {
    make(P::DisplaySS);
    int32_t before = count(2);
    h.enter(215, "12");
    EXPECT_EQ(count(2), before + 1);
    // Enter has already committed the text, so losing the focus must not commit it a second time.
    loseFocus(215);
    EXPECT_EQ(count(2), before + 1) << "leaving the box without a new edit commits nothing";
    EXPECT_EQ(h.text(215), " 12");

    // The gain box holds four characters: the fifth commits what was typed.
    before = count(2);
    // Four characters fill the box without committing. The reference gain is 0 in this test, so
    // the typed total is also the gain that gets stored.
    h.type(212, "-123");
    EXPECT_EQ(count(2), before);
    QTest::keyClicks(h.box(212), QStringLiteral("4"));
    EXPECT_EQ(count(2), before + 1);
    EXPECT_EQ(h.channel(2).Gain, -123);
    // Max TVG and compression take digits only.
    h.type(217, "-5x");
    EXPECT_EQ(h.text(217), "5");
}

TEST_F(VideoGainTest, TypedTextSurvivesRefreshesUntilAShownValueChanges) {
    make(P::DisplaySS);
    h.refresh();  // the push the construction's load asked for
    // Typed but not committed: the stored TVG is still 0, and a refresh that finds nothing changed
    // must not put it back into the box.
    h.type(215, "44");
    h.refresh();
    h.refresh();
    EXPECT_EQ(h.text(215), "44");
    // A commit of another box of the page keeps it too.
    h.enter(222, "10");
    h.refresh();
    EXPECT_EQ(h.text(215), "44");
    h.type(215, "45");
    // Max TVG changes behind the page's back. The refresh then prints the whole page again, and
    // the uncommitted 45 gives way to the stored 0.
    h.setChannel(2, [](DisplayChannelSettings& s) { s.TVGLimit = 33; });
    h.refresh();
    EXPECT_EQ(h.text(217), " 33");
    EXPECT_EQ(h.text(215), "  0") << "the push rewrites every box";
    // A NaN reference gain counts as a change at every refresh.
    h.setChannel(2, [](DisplayChannelSettings& s) { s.RefGain0 = std::nanf(""); });
    h.refresh();
    // NaN never compares equal, not even to itself, so the second refresh prints everything again
    // although no value was touched in between.
    h.type(215, "46");
    h.refresh();
    EXPECT_EQ(h.text(215), "  0");
}

TEST_F(VideoGainTest, AutomaticNormalisingGreysTheGainBoxButItsSpinStillSteps) {
    h.setChannel(2, [](DisplayChannelSettings& s) {
        s.AutoNormalizeOn = 1;
        s.AutoTvgOn = 1;
    });
    make(P::DisplaySS);
    h.refresh();
    EXPECT_FALSE(h.enabled(212));
    EXPECT_FALSE(h.enabled(215));
    EXPECT_TRUE(h.enabled(214));
    EXPECT_TRUE(h.enabled(217));
    // Only the box is locked. The spin still changes the stored gain from 0 to 1 while normalising
    // is automatic.
    h.up(214);
    EXPECT_EQ(h.channel(2).Gain, 1);
    h.setChannel(2, [](DisplayChannelSettings& s) { s.AutoNormalizeOn = 0; });
    h.refresh();
    EXPECT_TRUE(h.enabled(212));
}

TEST_F(VideoGainTest, ANormalisationByTheSideScanProcessingShowsAtTheNextRefresh) {
    // Subsystem 20 and sonar channel 0 are the same values that the ping message below is made
    // with.
    h.setChannel(2, [](DisplayChannelSettings& s) {
        s.pairFlag = 1;
        s.subsystemCode = 20;
        s.sonarChannel = 0;
        s.Gain = s.Gain2 = 6;
        s.RefGain0 = 12.25f;
    });
    make(P::DisplaySS);
    EXPECT_EQ(h.text(212), " 18");
    // The click clears the user gain and leaves a request in the record. The reference stays at
    // 12.25 until the processor handles a ping.
    h.click(219);
    h.refresh();
    EXPECT_EQ(h.text(212), " 12") << "the user gain went back to 0";
    // Left uncommitted on purpose, to show below that new values from the processing replace it.
    h.type(215, "9");

    h.general.start();
    DisplayDataQueues queues;
    const ProcessingServices services{
        .app = h.app, .displaySettings = h.displaySettings, .displayQueues = queues, .general = h.general};
    display::BottomTracker tracker;
    DisplayChannelProcessor processor(2, services, tracker);
    // Silence except for one sample: 3277 / 32768 is about 0.1, or -20 dB. The reference gain
    // comes out at 19, one less than the distance to full scale.
    std::vector<int16_t> v(100, 0);
    v[10] = 3277;  // 20 dB below full scale
    test::Side port = test::makeSide(v, 40000), starboard = test::makeSide(v, 40000);
    processor.processSideScanChannel(test::pingMessage(20, 0), port.view(), starboard.view(), MessageSourceSonarData);
    // These two stop the test on failure, because the texts checked after the refresh mean nothing
    // unless the normalisation took place.
    ASSERT_EQ(h.channel(2).normalizeDone, 1);
    ASSERT_EQ(h.channel(2).RefGain0, 19.0f);
    // The user gain is 0, so the gain box and the port total both show the new reference alone.
    h.refresh();
    EXPECT_EQ(h.text(212), " 19");
    EXPECT_EQ(h.text(1079), "  19.0 ");
    EXPECT_EQ(h.text(215), "  0") << "a half-typed entry is replaced by the stored value";
    while (queueCount(queues.displayQueue()) > 0) queuePop(queues.displayQueue(), 0);
}

TEST(VideoGainToolTips, EachClassAnswersFromItsTable) {
    struct Tip {
        P page;
        int id;
        const char* text;
    };
    // The same id can name different controls: 227 is a normalise button on Display and the
    // primary gain spin on DisplaySBPP. An id that the class does not list gets the "missing" text
    // even if another page has it, as 292 does on Display.
    const Tip tips[] = {
        {P::Display, 214, "Low frequency Display Gain in dB [-699 - 699]"},
        {P::Display, 229, "High frequency Display Gain in dB [-699 - 699]"},
        {P::Display, 237, "High frequency Compression in dB [0 - 30] in 5 dB increments"},
        {P::Display, 227, "Set the high frequency base display gain"},
        {P::Display, 292, "missing toolTip: 292"},
        {P::Display, 1860, "missing toolTip: 1860"},
        {P::DisplayThree, 1861, "Very high frequency Display Gain in dB [-699 - 699]"},
        {P::DisplayThree, 1863, "Very high frequency Time Variable Gain in dB per 100 meters [-600 - 600]"},
        {P::DisplayThree, 1865, "Very high frequency maximum applied Time Variable Gain in dB [0 - 600]"},
        {P::DisplayThree, 1867, "Very high frequency Compression in dB [0 - 30] in 5 dB increments"},
        {P::DisplayThree, 1869, "Very high frequency Starboard Gain Offset in dB [-699 - 699]"},
        {P::DisplayThree, 1870, "Set the very high frequency base display gain"},
        {P::DisplayThree, 229, "High frequency Display Gain in dB [-699 - 699]"},
        {P::DisplayThree, 223, "Low frequency Compression in dB [0 - 30] in 5 dB increments"},
        {P::DisplayThree, 292, "missing toolTip: 292"},
        {P::DisplaySS, 221, "Starboard Gain Offset in dB [-699 - 699]"},
        {P::DisplaySS, 219, "Automatically set the base display gain"},
        {P::DisplaySS, 216, "Time Variable Gain in dB per 100 meters [-600 - 600]"},
        {P::DisplayVYR, 216, "Time Variable Gain in dB per 100 yards [-600 - 600]"},
        {P::DisplayVYR, 292, "Automatically set the TVG"},
        {P::DisplaySB, 219, "Set the base display gain"},
        {P::DisplaySB, 220, "missing toolTip: 220"},
        {P::DisplaySB, 218, "Maximum applied Time Variable Gain in dB [0 - 600]"},
        {P::DisplaySBPP, 227, "Primary waterfall Display Gain in dB [-699 - 699]"},
        {P::DisplaySBPP, 230, "Primary waterfall Compression in dB [0 - 30] in 5 dB increments"},
        {P::DisplaySBPP, 232, "Automatically set the TVG for the primary waterfall"},
        {P::DisplaySBPP, 223, "Secondary waterfall Compression in dB [0 - 30] in 5 dB increments"},
        {P::DisplaySBPP, 9999, "missing toolTip: 9999"},
    };
    test::TempDir tmp;
    test::PageHarness h(27, tmp.file("settings.ini"));
    for (const Tip& t : tips) {
        h.make<VideoGainPage>(t.page, layoutOf(t.page));
        EXPECT_EQ(h.widget->page().toolTip(t.id), std::optional<std::string>(t.text))
            << controlPageClass(t.page).className << " " << t.id;
        // Id 0 gives no tip at all, unlike an unknown id, which gives the "missing" text.
        EXPECT_EQ(h.widget->page().toolTip(0), std::nullopt);
    }
    // The widgets carry their ids and their texts.
    h.make<VideoGainPage>(P::DisplaySBPP, displaySBPPLayout());
    // The loop above asks the page for its texts. This checks that they and the ids also reach the
    // widgets.
    EXPECT_EQ(h.control(229)->property("controlId").toInt(), 229);
    EXPECT_EQ(h.control(229)->toolTip(), "Primary waterfall Maximum applied Time Variable Gain in dB [0 - 600]");
}

TEST(VideoGainPictures, EachPageIsSavedForReview) {
    test::TempDir tmp;
    test::PageHarness h(27, tmp.file("settings.ini"));
    // References and gains that differ between the sides, so that the port and starboard totals on
    // channel 2 differ in the pictures.
    h.setChannel(2, [](DisplayChannelSettings& s) {
        s.RefGain0 = 12.25f;
        s.RefGain1 = 11.0f;
        s.Gain2 = 3;
    });
    for (P id : {P::Display, P::DisplayThree, P::DisplaySS, P::DisplayVYR, P::DisplaySB, P::DisplaySBPP}) {
        h.make<VideoGainPage>(id, layoutOf(id));
        // The grab takes the widget at its current size, so it is first given the size its layout
        // asks for.
        h.widget->resize(h.widget->sizeHint());
        const QPixmap picture = h.widget->grab();
        EXPECT_FALSE(picture.isNull());
        const std::string name = "video-gains-" + std::string(controlPageClass(id).className) + ".png";
        // Written to the test output directory and not to the temporary one, which holds only the
        // settings. Nothing compares the pictures: the test fails only if one is empty or cannot
        // be saved.
        EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / name).string())));
    }
}

}  // namespace
}  // namespace qv
