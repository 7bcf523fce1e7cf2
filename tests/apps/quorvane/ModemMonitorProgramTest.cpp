// The tow-link modem's service console in the whole program, in-process against the sonar
// stand-in (type 4): the console is a pseudo-terminal on "HalvernPort" that answers the keys
// the program sends with its status screen. The diagnostic window shows the six link figures
// the console drew; its "Reset Halvern" sends the modem's reset keys; a link too slow for the
// sonar opens the window by itself and says so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "apps/quorvane/Program.h"
#include "common/serial/SerialDevicePath.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/ChildWindows.h"
#include "mainframe/CommandIds.h"
#include "mainframe/DiagnosticInfoHalvern.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/common/serial/PseudoTerminalPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kSystemType = 4;  // dual-frequency side-scan: sonar type 1
constexpr int kModemPort = 3;

// The console's status screen: the six figures at rows 15, 16 and 19, columns 30 and 50, with
// the three blanks the console draws before a figure of column 30.
std::string statusScreen(const std::string& uplinkRate) {
    const std::string esc = "\x1b";
    auto at = [&](int row, int column, const std::string& figure) {
        return esc + "[" + std::to_string(row) + ";" + std::to_string(column) + "H" + (column == 30 ? "   " : "") +
               figure + "     ";
    };
    return esc + "[2J" + esc + "[1;1HLink status" + at(15, 30, "21.5") + at(15, 50, "18.25") + at(16, 30, "3.5") +
           at(16, 50, "4.75") + at(19, 30, uplinkRate) + at(19, 50, "9600") + esc + "[24;1H";
}

// The modem's console: every key sequence that ends in "21" (the wake and the menu keys) is
// answered with the status screen of the moment; everything the program sent is kept.
class ModemConsole {
public:
    explicit ModemConsole(const std::filesystem::path& folder) : port_(folder, kModemPort) {}
    void serve() {
        const std::string bytes = port_.receive(0);
        if (bytes.empty()) return;
        received_ += bytes;
        pending_ += bytes;
        if (pending_.find("21") != std::string::npos) {
            port_.send(statusScreen(uplinkRate));
            pending_.clear();
        }
    }
    const std::string& received() const { return received_; }
    std::string uplinkRate = "38400";

private:
    test::PseudoTerminalPort port_;
    std::string received_;
    std::string pending_;
};

TEST(ModemMonitorProgram, TheConsolesFiguresShowAndItsResetReachesTheModem) {
    test::TempDir tmp;
    ModemConsole console(tmp.path());
    standin::SonarStandin sonar({.model = {.sonarType = 1}});
    ASSERT_TRUE(sonar.start());
    struct DefaultPrefixAfterwards {
        ~DefaultPrefixAfterwards() { setSerialDevicePrefix(""); }
    } restore;
    const std::string folder = (tmp.path() / "program").string();
    const std::string startupFile = test::writeProgramFiles(
        folder, kSystemType,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[SerialPorts]\nDevicePrefix=" +
            test::PseudoTerminalPort::prefixFor(tmp.path()) + "\n[General]\nHalvernPort=" + std::to_string(kModemPort) +
            "\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    CMainFrame& frame = *program.mainFrame();
    auto serving = [&](const std::function<bool()>& done) {
        return test::waitUntil(
            [&] {
                console.serve();
                QApplication::processEvents();
                return done();
            },
            30'000);
    };

    // The window of the running type while "HalvernPort" is set: the modem's figures as the
    // console drew them, and its port.
    ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
    auto* window = dynamic_cast<DiagnosticInfoHalvern*>(frame.children().window(ChildRow::DiagnosticInfoHalvern));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    auto line = [&](int i) { return window->text().lines[static_cast<size_t>(i)]; };
    const std::pair<int, std::string> good[] = {
        {1, "Halvern Connection Good"}, {8, "Halvern COM Port:"}, {18, "3"},
        {26, "Uplink SNR:"},            {36, "21.50"},            {46, "Downlink SNR:"}, {56, "18.25"},
        {27, "Uplink Attn:"},           {37, "3.50"},             {47, "Downlink Attn:"}, {57, "4.75"},
        {28, "Uplink Rate:"},           {38, "38400"},            {48, "Downlink Rate:"}, {58, "9600"},
    };
    auto shows = [&](std::span<const std::pair<int, std::string>> expected) {
        window->refresh();
        for (const auto& [i, text] : expected)
            if (line(i) != text) return false;
        return true;
    };
    ASSERT_TRUE(serving([&] { return shows(good); }))
        << "'" << line(1) << "' '" << line(36) << "' '" << line(38) << "'; the console got "
        << console.received().size() << " bytes";
    EXPECT_NE(console.received().find(std::string("  \r\r\r\r21")), std::string::npos) << "the wake keys woke it";
    EXPECT_FALSE(window->text().line1Red);

    // "Reset Halvern" sends the modem its reset keys.
    QPushButton* reset = window->resetButton();
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isVisible());
    ASSERT_TRUE(reset->isEnabled());
    EXPECT_EQ(console.received().find("M26Y1"), std::string::npos);
    reset->click();
    ASSERT_TRUE(serving([&] { return console.received().find("M26Y1") != std::string::npos; }));

    // Hidden again, the window comes back by itself when the console reports an uplink too slow
    // for the sonar's data, and says why in red.
    ASSERT_TRUE(frame.triggerCommand(cmd::kDiagnosticInformation));
    ASSERT_TRUE(serving([&] { return !window->isVisible(); }));
    console.uplinkRate = "2400";
    const std::pair<int, std::string> slow[] = {{1, "Problem:  Halvern Connection Speed"}, {38, "2400"}};
    ASSERT_TRUE(serving([&] { return window->isVisible() && shows(slow); }))
        << window->isVisible() << " '" << line(1) << "' '" << line(38) << "'";
    EXPECT_TRUE(window->text().line1Red);

    program.exit(startup::ExitKind::DontSaveSettings);
    EXPECT_FALSE(program.modemMonitor().running()) << "the exit ends the monitor's thread";
}

}  // namespace
}  // namespace qv
