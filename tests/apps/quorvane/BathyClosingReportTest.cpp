// The closing report and the Disk page of a bathymetric program (type 41) against the sonar
// stand-in's interferometric element pings and side-scan pairs, with the engine's results
// posted as the engine link does: the pings received are the pings recorded and those not
// recorded, what the program made itself is named apart, and the files named are the files
// written (one "_Binned.okd" file, no file by the bare base name, no XTF).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <functional>
#include <optional>
#include <regex>

#include "apps/quorvane/ClosingReport.h"
#include "display/frames/MiniFrame.h"
#include "display/views/WaterfallViewBase.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/CommandIds.h"
#include "pages/DiskPageWidget.h"
#include "platform/NativePath.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyProgram.h"

namespace qv {
namespace {

// The stand-in's survey scene (20 m altitude, geographic positions), its pings sent straight
// onto the sonar data link.
struct ScenePings {
    static standin::SceneSettings settings() {
        standin::SceneSettings scene;
        scene.altitude = 20;
        scene.geographicTrack = true;
        return scene;
    }
    explicit ScenePings(test::BathyProgramRig& rig)
        : pinger(seafloor, [&rig](SonarMessagePtr m) { rig.sonar().send(standin::SonarPort::Data, m->wireBytes()); }) {}

    const standin::SeafloorScene seafloor{settings()};
    standin::ScenePinger pinger;
};

TEST(BathyClosingReport, ThePingsAddUpAndTheFilesNamedAreTheFilesWritten) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    DisplayWindow* window = program.displays()->window();
    auto* disk = dynamic_cast<DiskPageWidget*>(window->core().controlBar().page(ControlPageId::Playback));
    ASSERT_NE(disk, nullptr);
    window->controlSheet()->setCurrentWidget(disk);
    ASSERT_TRUE(test::waitUntil([&] { return rig.linked(); }));
    rig.pingBathymetry(true);
    program.storage().modifyControl([](StorageControl& c) { c.setRecordCommand(true, true, 1); });

    ScenePings pings(rig);
    standin::ScenePinger& pinger = pings.pinger;
    pinger.setPinging(SubsystemElements0, true, 100);
    pinger.setPinging(SubsystemSideScan0, true, 100);
    int64_t now = 0;
    uint32_t results = 0;
    auto recordFileText = [&] { return disk->page().find(proppagePlayback::RecordFileText)->text; };
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (program.network().sonarInputBus().queueLength() < 64) {
                pinger.step(now += 100);
                test::postEngineResultPair(program, ++results);
            }
            QApplication::processEvents();
            // Each kind the report names apart has reached the recorder before the exit.
            const StorageDataProcessor::PingCounts counts = program.recordedPings();
            return counts.recorded >= 60 && counts.elementsNotTaken > 0 && counts.madeRecorded > 0 &&
                   recordFileText().ends_with(".okd");
        },
        60'000))
        << recordFileText() << "; " << program.recordedPings().recorded << " recorded, "
        << program.recordedPings().elementsNotTaken << " element pings, " << program.recordedPings().madeRecorded
        << " made here";

    // The Disk page names the one file written.
    const std::vector<std::string> files = rig.recordedFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files[0].ends_with("_Binned.okd")) << files[0];
    const std::string fileName = std::filesystem::path(files[0]).filename().string();
    EXPECT_TRUE(recordFileText().ends_with(fileName)) << recordFileText();

    program.exit(startup::ExitKind::DontSaveSettings);
    const StorageDataProcessor::PingCounts counts = program.recordedPings();
    const uint64_t notRecorded = counts.beforeRecording + counts.afterRecording + counts.notTaken +
                                 counts.elementsNotTaken + counts.recordError;
    EXPECT_EQ(counts.recorded + notRecorded, program.pingCounter().pings());
    // Of the sonar's pings only the side-scan pairs are recorded; the element pings go to the
    // engine (a ping or two may come after the exit stopped recording).
    EXPECT_GT(counts.recorded, 0u);
    EXPECT_LE(counts.recorded, program.pingCounter().pings(SubsystemSideScan0));
    EXPECT_GT(counts.elementsNotTaken, 0u);
    EXPECT_LE(counts.elementsNotTaken, program.pingCounter().pings(SubsystemElements0));
    EXPECT_GT(counts.madeRecorded, 0u) << "the motion-tolerant traces made from them were recorded";

    const std::vector<std::string> lines =
        closingReport(program.pingCounter(), counts, program.waterfallLineCounts(), program.recordingAtExit(),
                      platform::toNativePath(program.lastRecordFiles()));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[2].find(" element pings that go to the engine, "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("traces made here (from element pings, and the nadir gap filler's) recorded"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find("of the pings received, 0 lost between the sonar input and the recorder"), std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], "quorvane: the last record set: " + files[0]);
    EXPECT_TRUE(lines[4].starts_with("quorvane: the recorder's queue held at most ")) << lines[4];
}

// With the side-scan off, the element pings still become motion-tolerant side-scan traces
// (and the engine's results the nadir gap filler's), but none of them goes to the main
// window's side-scan waterfall, which shows the side-scan's own pings: the motion-tolerant
// ones go to the motion-tolerant waterfall, whose frame stays hidden until the operator opens
// it ("&Motion Tolerant Sidescan Waterfall", one press). So the closing report says no line
// shown while nobody could see them, and counts them shown once the opened waterfall scrolls
// with them.
TEST(BathyClosingReport, TracesFromElementPingsAreShownOnlyOnceTheMotionTolerantWaterfallIsOpen) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    ASSERT_EQ(program.start({}).result, startup::StartupResult::Run);
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return rig.linked();
    }));
    MiniFrame* motionTolerantFrame = program.displays()->floatingFrame(FloatingFrameSlot::MotionTolerant);
    ASSERT_NE(motionTolerantFrame, nullptr);
    EXPECT_FALSE(motionTolerantFrame->isVisible());
    // The port waterfalls of view channel 0 (the main window's, subsystem 20) and 2 (the
    // motion-tolerant frame's).
    DisplayViewTable& views = program.displays()->views();
    auto* sideScan = dynamic_cast<WaterfallViewBase*>(views.at(ViewKind::SideScanWaterfall, 0));
    auto* motionTolerant = dynamic_cast<WaterfallViewBase*>(views.at(ViewKind::SideScanWaterfall, 2 * 2));
    ASSERT_NE(sideScan, nullptr);
    ASSERT_NE(motionTolerant, nullptr);
    ASSERT_TRUE(sideScan->isVisible());

    ScenePings pings(rig);
    standin::ScenePinger& pinger = pings.pinger;
    pinger.setPinging(SubsystemElements0, true, 100);
    int64_t now = 0;
    uint32_t results = 0;
    auto pingUntil = [&](const std::function<bool()>& done) {
        return test::waitUntil(
            [&] {
                if (program.network().sonarInputBus().queueLength() < 64) {
                    pinger.step(now += 100);
                    test::postEngineResultPair(program, ++results);
                }
                QApplication::processEvents();
                return done();
            },
            60'000);
    };
    auto shownInReport = [&]() -> std::optional<int64_t> {
        const std::string first = closingReport(program.pingCounter(), program.recordedPings(),
                                                program.waterfallLineCounts(), false)[0];
        std::smatch m;
        if (!std::regex_search(first, m, std::regex("messages, ([0-9]+) waterfall lines shown"))) return std::nullopt;
        return std::stoll(m[1]);
    };

    ASSERT_TRUE(pingUntil([&] { return motionTolerant->engine().tracesTaken() >= 10; }))
        << motionTolerant->engine().tracesTaken();
    EXPECT_EQ(sideScan->engine().tracesTaken(), 0) << "no trace of the element pings in the main window's waterfall";
    const WaterfallLineCounts hidden = program.waterfallLineCounts();
    EXPECT_GE(hidden.drawn, 10);
    EXPECT_EQ(hidden.shown(), 0);
    EXPECT_EQ(shownInReport(), 0) << closingReport(program.pingCounter(), program.recordedPings(),
                                                   program.waterfallLineCounts(), false)[0];

    // One press opens it, with room for its panes.
    ASSERT_TRUE(program.mainFrame()->triggerCommand(cmd::kMotionTolerantWaterfall));
    ASSERT_TRUE(motionTolerantFrame->isVisible());
    ASSERT_TRUE(test::waitUntil([&] {
        QApplication::processEvents();
        return motionTolerant->isVisible() && motionTolerant->height() > 0;
    })) << motionTolerantFrame->width() << " x " << motionTolerantFrame->height() << " frame";
    const int64_t offScreenBeforeOpening = program.waterfallLineCounts().offScreen;
    const int64_t taken = motionTolerant->engine().tracesTaken();
    ASSERT_TRUE(pingUntil([&] { return motionTolerant->engine().tracesTaken() >= taken + 10; }));
    EXPECT_EQ(sideScan->engine().tracesTaken(), 0);
    EXPECT_GE(program.waterfallLineCounts().shown(), 10);

    program.exit(startup::ExitKind::DontSaveSettings);
    const std::optional<int64_t> shown = shownInReport();
    ASSERT_TRUE(shown.has_value());
    EXPECT_GE(*shown, 10) << "the lines the opened waterfall scrolled with";
    EXPECT_EQ(*shown + offScreenBeforeOpening, program.waterfallLineCounts().drawn)
        << "the lines drawn before the frame was opened are the ones nobody saw";
}

}  // namespace
}  // namespace qv
