// The printer pages on a test-owned display settings and chart printer (never started): the gain
// through its box and spin (applied to the printer), "Printer On" on the printed channel of
// each class, the pulse list of the sub-bottom page moving printing between channels 0 and 1,
// the frequency list of the side-scan page, the printed channel "Turn Transmit On" switches
// off, the tool tips and a picture of each page.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPixmap>
#include <memory>
#include <string>

#include "pages/PrinterPage.h"
#include "recording/hardcopy/PrinterSettings.h"
#include "tests/pages/PageHarness.h"
#include "tests/support/TempDir.h"

namespace qv {
namespace {

using P = ControlPageId;
using R = PrinterPage;

// Builds one printer page at a time for a given system type and print frequency, drives its
// controls, and reads the result back from the printer's format, edited and handed over, and from
// the printEnable flag of the display channels. Settings and printer outlive each page, so tests
// that switch printing in a loop clear the flags between cases. make() has to run before anything
// touches a control.
class PrinterPagesTest : public test::TempDirTest {
protected:
    // The page is given a pointer to the printer, which is declared after h and so destroyed
    // before it. Dropping the widget here keeps the page from outliving the printer.
    void TearDown() override { h.widget.reset(); }
    void make(P id, int systemType, int32_t frequency) {
        h.widget.reset();
        h.app.systemType = SystemType{systemType};
        printer.modifyEdited([frequency](HardCopyFormat& f) { f.Frequency = frequency; });
        PageServices services = h.services();
        services.printer = &printer;
        h.widget = std::make_unique<ControlBarPageWidget>(std::make_unique<R>(h.argsOf(id), ControlPageContext{}, services),
                                                          printerLayout(id));
        // Shown for real, because Qt reports a child as visible only when its ancestors are, and
        // the tests ask isVisible() of single controls.
        h.widget->show();
        h.refresh();
    }
    R& page() { return static_cast<R&>(h.widget->page()); }
    int32_t printing(int channel) const { return h.channel(channel).printEnable; }
    bool checked(int id) const { return qobject_cast<QAbstractButton*>(h.control(id))->isChecked(); }

    test::PageHarness h{5, tmp.file("settings.ini")};
    // Takes parts of h, so it must stay declared after it.
    PrinterSettings printer{h.app, h.displaySettings, h.general};
};

TEST_F(PrinterPagesTest, GainIsClampedAndApplied) {
    make(P::PrintControlMP, 4, 20);
    // The cases run in order on one page, and the last depends on the one before: "x" is no
    // number, so the -9.9 left by "-40" stands. -3.25 is stored as typed and only its text is
    // rounded; it lies exactly halfway in binary, and the text takes the even digit, -3.2.
    const struct {
        const char* typed;
        float stored;
        const char* shown;
    } cases[] = {{"12", 9.9f, "9.9"}, {"-3.25", -3.25f, "-3.2"}, {"-40", -9.9f, "-9.9"}, {"x", -9.9f, "-9.9"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        h.enter(R::Gain, c.typed);
        EXPECT_FLOAT_EQ(printer.edited().Gain, c.stored);
        EXPECT_FLOAT_EQ(printer.handedOver().Gain, c.stored);
        EXPECT_EQ(h.text(R::Gain).toStdString(), c.shown);
    }
    h.enter(R::Gain, "9.9");
    // Already at the upper limit, so up leaves 9.9; down then takes one step of 0.1 to 9.8.
    h.up(R::GainSpin);
    EXPECT_FLOAT_EQ(printer.handedOver().Gain, 9.9f);
    EXPECT_EQ(h.text(R::Gain).toStdString(), "9.9");
    h.down(R::GainSpin);
    EXPECT_FLOAT_EQ(printer.handedOver().Gain, 9.8f);
}

TEST_F(PrinterPagesTest, PrinterOnSwitchesTheClassPrintedChannel) {
    // Page and frequency decide the channel: on the sub-bottom page 0 and 1 are the channel
    // itself, on the side-scan page 20 leads to channel 2 and 21 to channel 3.
    const struct {
        P page;
        int systemType;
        int32_t frequency;
        int channel;  // -1: the page does nothing
    } cases[] = {
        {P::PrintControlGEO, 5, 0, 0},  {P::PrintControlGEO, 48, 1, 1}, {P::PrintControlMP, 4, 20, 2},
        {P::PrintControlSS, 4, 20, 2},  {P::PrintControlSS, 4, 21, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(controlPageClass(c.page).className) + " " + std::to_string(c.frequency));
        // The click below toggles, so each case has to start with all four channels and the
        // printer off, before its page is built.
        for (int ch = 0; ch < 4; ++ch) h.setChannel(ch, [](DisplayChannelSettings& s) { s.printEnable = 0; });
        printer.modifyEdited([](HardCopyFormat& f) { f.Enabled = 0; });
        make(c.page, c.systemType, c.frequency);
        EXPECT_EQ(page().printedChannel(), c.channel);
        // Read after make(), so that the difference measures the click alone.
        const int32_t before = h.channel(c.channel).changeCount;
        h.click(R::PrinterOn);
        EXPECT_EQ(printer.handedOver().Enabled, 1);
        EXPECT_EQ(printer.handedOver().TextScaleAcross, 2);
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(printing(ch), ch == c.channel ? 1 : 0) << ch;
        EXPECT_EQ(h.channel(c.channel).changeCount, before + 1);
        h.click(R::PrinterOn);
        EXPECT_EQ(printer.handedOver().Enabled, 0);
        EXPECT_EQ(printing(c.channel), 0);
    }
}

TEST_F(PrinterPagesTest, PulseListMovesPrintingAtOnceOnTheDualPulseTypes) {
    make(P::PrintControlGEO, 5, 0);
    EXPECT_FALSE(h.control(R::ChannelList)->isVisible());

    make(P::PrintControlGEO, 48, 7);
    ASSERT_TRUE(h.control(R::ChannelList)->isVisible());
    EXPECT_TRUE(h.control(R::ChannelLabel)->isVisible());
    // A frequency naming no pulse prints the primary one.
    EXPECT_EQ(printer.handedOver().Frequency, 0);
    EXPECT_EQ(h.list(R::ChannelList)->currentText().toStdString(), " Primary");
    EXPECT_EQ(h.list(R::ChannelList)->itemText(0).toStdString(), " Secondary");
    h.click(R::PrinterOn);
    EXPECT_EQ(printing(0), 1);
    // The rows run opposite to the frequencies: row 0 is the secondary pulse, frequency 1 and
    // channel 1; row 1 is the primary, frequency 0 and channel 0. A choice made while printing
    // clears the old channel and sets the new one.
    h.choose(R::ChannelList, 0);
    EXPECT_EQ(printer.handedOver().Frequency, 1);
    EXPECT_EQ(printing(0), 0);
    EXPECT_EQ(printing(1), 1);
    h.choose(R::ChannelList, 1);
    EXPECT_EQ(printing(0), 1);
    EXPECT_EQ(printing(1), 0);
    // With printing off only the frequency changes.
    h.click(R::PrinterOn);
    // Row 1 was chosen last, so the frequency goes from 0 to 1 here while both channels stay off.
    h.choose(R::ChannelList, 0);
    EXPECT_EQ(printer.handedOver().Frequency, 1);
    EXPECT_EQ(printing(0), 0);
    EXPECT_EQ(printing(1), 0);
}

TEST_F(PrinterPagesTest, FrequencyListOfTheSideScanPage) {
    make(P::PrintControlSS, 4, 22);
    // 22 matches neither row, so nothing is selected; the pulse list, by contrast, falls back to
    // its primary row.
    EXPECT_EQ(h.list(R::FrequencyList)->currentIndex(), -1);
    EXPECT_EQ(h.list(R::FrequencyList)->itemText(1).toStdString(), "  Low");
    make(P::PrintControlSS, 4, 20);
    EXPECT_EQ(h.list(R::FrequencyList)->currentText().toStdString(), "  Low");
    h.click(R::PrinterOn);
    h.choose(R::FrequencyList, 0);
    EXPECT_EQ(printer.handedOver().Frequency, 21);
    EXPECT_EQ(printing(2), 0);
    EXPECT_EQ(printing(3), 1);
    // A frequency set elsewhere re-selects the list at the next refresh.
    printer.modifyEdited([](HardCopyFormat& f) { f.Frequency = 20; });
    h.refresh();
    EXPECT_EQ(h.list(R::FrequencyList)->currentIndex(), 1);
}

TEST_F(PrinterPagesTest, TurnTransmitOnSwitchesOffTheSubBottomPrintingOnly) {
    // Declared outside the inner block, so it outlives the PrintedChannel built on it and can be
    // asked once more afterwards.
    PrinterSwitch printerSwitch(h.displaySettings);
    {
        PrintedChannel printed(printer, printerSwitch);
        const struct {
            P page;
            int systemType;
            int32_t frequency;
            int channel;
            int32_t after;
        } cases[] = {{P::PrintControlGEO, 5, 0, 0, 0}, {P::PrintControlGEO, 48, 1, 1, 0}, {P::PrintControlSS, 4, 21, 3, 1}};
        for (const auto& c : cases) {
            make(c.page, c.systemType, c.frequency);
            h.click(R::PrinterOn);
            ASSERT_EQ(printing(c.channel), 1);
            printerSwitch.switchPrinterOff();
            EXPECT_EQ(printing(c.channel), c.after) << c.frequency;
            h.refresh();
            EXPECT_EQ(checked(R::PrinterOn), c.after == 1);
            // Channel 3 is still printing after its case; clearing it keeps that from carrying
            // over.
            h.setChannel(c.channel, [](DisplayChannelSettings& s) { s.printEnable = 0; });
        }
    }
    // The printed channel took itself back: nothing is switched any more.
    h.setChannel(0, [](DisplayChannelSettings& s) { s.printEnable = 1; });
    printerSwitch.switchPrinterOff();
    EXPECT_EQ(printing(0), 1);
}

TEST_F(PrinterPagesTest, ToolTipsAndAPictureOfEachPage) {
    const struct {
        P page;
        int id;
        const char* text;
    } tips[] = {
        {P::PrintControlGEO, 1008, "Additional gain to apply in dB [-9.9 - 9.9]"},
        {P::PrintControlGEO, 1106, "Printing enabled when checked"},
        {P::PrintControlGEO, 1668, "Select channel to print"},
        {P::PrintControlGEO, 1667, "missing toolTip: 1667"},
        {P::PrintControlMP, 1007, "Additional gain to apply in dB [-9.9 - 9.9]"},
        {P::PrintControlSS, 1097, "Select frequency to print"},
    };
    for (const auto& t : tips) {
        // Type 48 serves all three pages, since only the texts are asked for. 1667 yields the
        // placeholder, not an empty result.
        make(t.page, 48, 0);
        EXPECT_EQ(page().toolTip(t.id), std::optional<std::string>(t.text));
    }
    for (P id : {P::PrintControlGEO, P::PrintControlMP, P::PrintControlSS}) {
        // Type 48 brings the pulse list into the sub-bottom page's picture; on type 5 it would be
        // hidden.
        make(id, id == P::PrintControlGEO ? 48 : 4, id == P::PrintControlGEO ? 0 : 20);
        h.widget->resize(h.widget->sizeHint());
        const QPixmap picture = h.widget->grab();
        EXPECT_FALSE(picture.isNull());
        const std::string name = "printer-page-" + std::string(controlPageClass(id).className) + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString((test::testOutputDir() / name).string())));
    }
}

}  // namespace
}  // namespace qv
