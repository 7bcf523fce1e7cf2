// The program in-process against the sonar stand-in, printing to the printer stand-in: the
// operator ticks "Printer On" on the type-4 printer page of the real control bar (the printer's
// host and port in the "Print0" section of the settings file), the stand-in's seafloor arrives
// as chart lines of a type-5 printer, and the chart is left in the test output folder as a
// picture. On the sub-bottom type 5, "Turn Transmit On" switches the printing off again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabWidget>
#include <algorithm>

#include "display/store/DisplaySettings.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "pages/ControlBarPageWidget.h"
#include "pages/PrinterPage.h"
#include "standins/printer/PrinterStandin.h"
#include "tests/apps/quorvane/TwoPrograms.h"
#include "tests/support/MainFrameProbe.h"

namespace qv {
namespace {

// The printer page of the running program, shown, with "Printer On" clicked.
void tickPrinterOn(Program& program, ControlPageId id) {
    DisplayWindow* window = program.displays()->window();
    auto* page = dynamic_cast<ControlBarPageWidget*>(window->core().controlBar().page(id));
    ASSERT_NE(page, nullptr) << controlPageClass(id).className;
    ASSERT_NE(dynamic_cast<PrinterPage*>(&page->page()), nullptr);
    window->controlSheet()->setCurrentWidget(page);
    auto* on = qobject_cast<QAbstractButton*>(page->control(PrinterPage::PrinterOn));
    ASSERT_NE(on, nullptr);
    ASSERT_FALSE(on->isChecked()) << "printing starts off";
    on->click();
}

TEST(PrinterWiring, TheSeafloorReachesThePrinter) {
    test::TempDir tmp;
    standin::PrinterStandin chart({.type = 5});
    ASSERT_TRUE(chart.start());
    // Type 4: dual-frequency side-scan, the low frequency (subsystem 20, display channel 2) printed.
    standin::SonarStandin sonar({.model = {.sonarType = 1}});
    ASSERT_TRUE(sonar.start());
    const standin::SeafloorScene scene{standin::SceneSettings{}};
    standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    const std::string folder = (tmp.path() / "A").string();
    const std::string startup = test::writeProgramFiles(
        folder, 4,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) +
            "[Print0]\nType=5\nHostName=127.0.0.1\nBasePort=" + std::to_string(chart.port()) + "\n");
    Program program(ProgramOptions{.startupFile = startup});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    ASSERT_TRUE(test::waitUntil([&] { return program.network().getLinkStatus().links[1].up(); }));
    EXPECT_TRUE(program.subsystems().isWired("PrinterSettings::start"));
    EXPECT_EQ(program.printer().edited().Enabled, 0) << "printing starts off";

    tickPrinterOn(program, ControlPageId::PrintControlSS);
    EXPECT_EQ(program.printer().handedOver().Enabled, 1);
    EXPECT_EQ(program.displaySettings().getChannel(2).printEnable, 1);

    // The print worker runs at the lowest ordinary priority: on a machine busy with other work
    // (a parallel test run) it is still given its share, so the ordinary deadline holds.
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        now += 100;
        pinger.step(now);
        return chart.lineCount() >= 120;
    }, 30'000)) << chart.lineCount() << " lines";
    program.exit(startup::ExitKind::DontSaveSettings);

    EXPECT_TRUE(chart.errors().empty()) << chart.errors().front();
    const std::vector<standin::PrintedLine> lines = chart.lines();
    // The seafloor: data on both sides of the centre marker, not a blank chart.
    size_t dark = 0;
    for (const auto& line : lines) dark += static_cast<size_t>(std::count_if(line.data.begin(), line.data.begin() + 1560,
                                                                             [](uint8_t v) { return v < 60; }));
    EXPECT_GT(dark, lines.size() * 100);
    const auto picture = test::testOutputDir() / "printer_seafloor.pgm";
    EXPECT_TRUE(chart.writePgm(picture.string())) << picture;
}

TEST(PrinterWiring, TurnTransmitOnSwitchesTheSubBottomPrintingOff) {
    test::TempDir tmp;
    const std::string folder = (tmp.path() / "B").string();
    const std::string startup = test::writeProgramFiles(folder, 5, "[Message]\nEnableNetworkIO=0\n");
    Program program(ProgramOptions{.startupFile = startup});
    program.setShutdownWait([](int64_t) {});
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    tickPrinterOn(program, ControlPageId::PrintControlGEO);
    ASSERT_EQ(program.displaySettings().getChannel(0).printEnable, 1);
    ASSERT_NE(program.mainFrame(), nullptr);
    MainFrameProbe::quickControls(*program.mainFrame()).transmitOn();
    EXPECT_EQ(program.displaySettings().getChannel(0).printEnable, 0);
    program.exit(startup::ExitKind::DontSaveSettings);
}

}  // namespace
}  // namespace qv
