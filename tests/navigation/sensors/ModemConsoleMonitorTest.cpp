// The tow-link modem monitor: the status screen parse, and the monitor against a modem
// responder on a pseudo-terminal, stepped on the fake clock.
#include "navigation/sensors/ModemConsoleMonitor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/navigation/sensors/SensorTestSupport.h"

namespace qv {
namespace {

const std::string kEsc = "\x1b";

// A figure at row; column as the console draws it: column 30 has three characters between
// the cursor move and the figure.
std::string at(int row, int column, const std::string& figure) {
    return kEsc + "[" + std::to_string(row) + ";" + std::to_string(column) + "H" + (column == 30 ? "   " : "") + figure +
           "     ";
}

std::string screen(const std::string& downlinkRate = "9600") {
    return kEsc + "[2J" + kEsc + "[1;1HLink status" + at(15, 30, "21.5") + at(15, 50, "18.25") + at(16, 30, "3.5") +
           at(16, 50, "4.75") + at(19, 30, "38400") + at(19, 50, downlinkRate) + kEsc + "[24;1H";
}

const ModemLinkFigures kFigures{21.5f, 18.25f, 3.5f, 4.75f, 38400, 9600};

TEST(ModemScreenParserTest, ReadsTheSixFiguresOfAStatusScreen) {
    ModemLinkFigures figures;
    EXPECT_EQ(parseModemScreen(screen(), figures), ModemScreen::Complete);
    EXPECT_EQ(figures, kFigures);
}

TEST(ModemScreenParserTest, NotAvailableZeroesEveryFigure) {
    ModemLinkFigures figures = kFigures;
    EXPECT_EQ(parseModemScreen(screen("NA"), figures), ModemScreen::NotAvailable);
    EXPECT_EQ(figures, ModemLinkFigures{});
}

TEST(ModemScreenParserTest, RowsFifteenAndSixteenAloneKeepFourFigures) {
    ModemLinkFigures figures;
    const std::string part = at(15, 30, "21.5") + at(15, 50, "18.25") + at(16, 30, "3.5") + at(16, 50, "4.75");
    EXPECT_EQ(parseModemScreen(part, figures), ModemScreen::Incomplete);
    EXPECT_EQ(figures, (ModemLinkFigures{21.5f, 18.25f, 3.5f, 4.75f, 0, 0}));
}

struct ScreenCase {
    const char* name;
    std::string bytes;
    ModemScreen result;
};

TEST(ModemScreenParserTest, OtherBytesOnTheWay) {
    const ScreenCase cases[] = {
        // A '1' followed by another digit or any other character is not a row mark.
        {"other rows first", kEsc + "[10;30H   99" + kEsc + "[11;50H77" + screen(), ModemScreen::Complete},
        {"a screen twice", screen() + screen(), ModemScreen::Complete},
        {"cut inside a mark", screen().substr(0, screen().find("[19;50H") + 3), ModemScreen::Incomplete},
        {"figure without room", at(15, 30, "").substr(0, 10), ModemScreen::Incomplete},
        {"figure that does not read", kEsc + "[15;30H   --.-    ", ModemScreen::Incomplete},
        {"huge rate", at(19, 30, "99999999999999999999"), ModemScreen::Incomplete},
        {"empty", "", ModemScreen::Incomplete},
    };
    for (const ScreenCase& c : cases) {
        ModemLinkFigures figures;
        EXPECT_EQ(parseModemScreen(c.bytes, figures), c.result) << c.name;
    }
}

// Counts the opens, so a port outside 1..16 is seen never to be opened.
class CountingOpener : public SerialPortOpener {
public:
    std::unique_ptr<SerialPortIO> open(int comPort, const char* settings) override {
        opens.fetch_add(1);
        return ports.open(comPort, settings);
    }
    TermiosSerialPortOpener ports;
    std::atomic<int> opens{0};
};

class ModemConsoleMonitorTest : public test::SensorFixture {
protected:
    // What the monitor sent since the last look.
    std::string sent() { return device.receive(2000); }

    CountingOpener opener;
};

const std::string kWake(ModemConsoleMonitor::kWakeKeys, sizeof ModemConsoleMonitor::kWakeKeys);
const std::string kMenu(ModemConsoleMonitor::kMenuKeys, sizeof ModemConsoleMonitor::kMenuKeys);

TEST_F(ModemConsoleMonitorTest, KeepsTheConsoleOnItsStatusScreen) {
    basics.general.HalvernPort.store(kPort);
    ModemConsoleMonitor monitor(basics.general, opener, ModemConsoleMonitor::ThreadMode::Manual);
    ModemLinkFigures figures;
    monitor.step();  // opens, reads nothing yet, sends the wake keys
    EXPECT_EQ(sent(), kWake);
    EXPECT_EQ(monitor.getStatus(&figures), 4);

    device.send(screen());
    ASSERT_TRUE(device.waitInputQueued(screen().size(), 5000));
    monitor.step();
    EXPECT_EQ(monitor.getStatus(&figures), 0);
    EXPECT_EQ(figures, kFigures);
    const int polls = monitor.getPollCount();

    // Screens stop: after 4 s the menu keys and status 7, then on the next silent pass the wake
    // keys and 4.
    fake.advance(4001);
    monitor.step();
    EXPECT_EQ(monitor.getStatus(&figures), 7);
    EXPECT_EQ(sent(), kMenu);
    monitor.step();
    EXPECT_EQ(monitor.getStatus(&figures), 4);
    EXPECT_EQ(sent(), kWake);
    EXPECT_GT(monitor.getPollCount(), polls);

    device.send(screen("NA"));
    ASSERT_TRUE(device.waitInputQueued(screen("NA").size(), 5000));
    monitor.step();
    EXPECT_EQ(monitor.getStatus(&figures), 6);
    EXPECT_EQ(figures, ModemLinkFigures{});

    monitor.requestReset();
    monitor.step();
    EXPECT_EQ(sent(), "M26Y1");
    EXPECT_EQ(monitor.getStatus(nullptr), 2) << "no record to copy into";
}

TEST_F(ModemConsoleMonitorTest, OnlyPortsOneToSixteenAreOpened) {
    basics.general.HalvernPort.store(17);
    ModemConsoleMonitor monitor(basics.general, opener, ModemConsoleMonitor::ThreadMode::Manual);
    monitor.step();
    monitor.step();
    ModemLinkFigures figures;
    EXPECT_EQ(monitor.getStatus(&figures), 2);
    EXPECT_EQ(opener.opens.load(), 0);
    basics.general.HalvernPort.store(kPort);
    monitor.requestReopen();
    monitor.step();
    EXPECT_EQ(opener.opens.load(), 1);
    EXPECT_EQ(monitor.getStatus(&figures), 4);
}

}  // namespace
}  // namespace qv
