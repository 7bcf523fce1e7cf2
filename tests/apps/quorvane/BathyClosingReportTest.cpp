// The closing report and the Disk page of a bathymetric program (type 41) against the sonar
// stand-in's interferometric element pings and side-scan pairs, with the engine's results
// posted as the engine link does: the pings received are the pings recorded and those not
// recorded, what the program made itself is named apart, and the files named are the files
// written (one "_Binned.okd" file, no file by the bare base name, no XTF).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>

#include "apps/quorvane/ClosingReport.h"
#include "display/window/DisplayWindow.h"
#include "display/window/DisplayWindowAssembly.h"
#include "pages/DiskPageWidget.h"
#include "platform/NativePath.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyProgram.h"

namespace qv {
namespace {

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

    standin::SceneSettings scene;
    scene.altitude = 20;
    scene.geographicTrack = true;
    const standin::SeafloorScene seafloor(scene);
    standin::ScenePinger pinger(seafloor,
                                [&](SonarMessagePtr m) { rig.sonar().send(standin::SonarPort::Data, m->wireBytes()); });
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
        closingReport(program.pingCounter(), counts, program.waterfallLines(), program.recordingAtExit(),
                      platform::toNativePath(program.lastRecordFiles()));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(" element pings that go to the engine, "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("traces made here (from element pings, and the nadir gap filler's) recorded"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find("of the pings received, 0 lost between the sonar input and the recorder"), std::string::npos)
        << lines[2];
    EXPECT_EQ(lines[3], "quorvane: the last record set: " + files[0]);
}

}  // namespace
}  // namespace qv
