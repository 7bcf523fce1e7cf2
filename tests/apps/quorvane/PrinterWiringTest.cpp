// The program in-process against the sonar stand-in, printing to the printer stand-in: the
// printer switched on as the printer page does it, the stand-in's seafloor arrives as chart
// lines of a type-5 printer, and the chart is left in the test output folder as a picture.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/store/DisplayStore.h"
#include "standins/printer/PrinterStandin.h"
#include "tests/apps/quorvane/TwoPrograms.h"

namespace qv {
namespace {

TEST(PrinterWiring, TheSeafloorReachesThePrinter) {
    test::TempDir tmp;
    // Type 4: dual-frequency side-scan, the low frequency (subsystem 20, display channel 2) printed.
    test::ProgramUnderTest a(tmp, {4, 1, SubsystemSideScan0}, "A");
    standin::PrinterStandin chart({.type = 5});
    ASSERT_TRUE(chart.start());
    a.startWithoutWindows();
    ASSERT_TRUE(test::waitUntil([&] { return a.linked(); }));
    EXPECT_TRUE(a.program().subsystems().isWired("PrinterSettings::start"));

    // What the printer page does when the operator switches printing on.
    PrinterSettings& printer = a.program().printer();
    EXPECT_EQ(printer.edited().Enabled, 0) << "printing starts off";
    printer.modifyEdited([&](HardCopyFormat& f) {
        f.Enabled = 1;
        f.Type = 5;
        f.HostName = "127.0.0.1";
        f.BasePort = chart.port();
    });
    printer.applyState();
    {
        LockedChannel locked = a.program().channelStore().lockChannel(2);
        locked->printEnable = 1;
        locked.markChanged();
    }

    // The print worker runs at idle priority, so on a machine busy with other work (a parallel
    // test run) it gets the processor only when a core is free: the deadline is generous.
    int64_t now = 0;
    ASSERT_TRUE(test::waitUntil([&] {
        now += 100;
        a.ping(now);
        return chart.lineCount() >= 120;
    }, 120'000)) << chart.lineCount() << " lines";
    a.program().exit(startup::ExitKind::DontSaveSettings);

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

}  // namespace
}  // namespace qv
