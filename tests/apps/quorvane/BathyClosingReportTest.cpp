// The closing report of a bathymetric program (type 41) against the sonar stand-in's
// interferometric element pings and side-scan pairs, with the engine's results and the nadir
// gap filler's traces made from them: the pings received are the pings recorded and those not
// recorded, and what the program made itself is named apart.
#include <gtest/gtest.h>

#include <QApplication>

#include "apps/quorvane/ClosingReport.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/apps/quorvane/BathyProgram.h"

namespace qv {
namespace {

TEST(BathyClosingReport, ThePingsReceivedAreThoseRecordedAndThoseNotRecorded) {
    test::BathyProgramRig rig;
    Program& program = rig.program();
    rig.startWithoutWindows();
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
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (program.network().sonarInputBus().queueLength() < 64) {
                pinger.step(now += 100);
                test::postEngineResultPair(program, ++results);
            }
            QApplication::processEvents();
            return program.recordedPings().recorded >= 60;
        },
        60'000));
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
        closingReport(program.pingCounter(), counts, program.waterfallLines(), program.recordingAtExit());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find(" element pings that go to the engine, "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("traces made here (from element pings, and the nadir gap filler's) recorded"),
              std::string::npos)
        << lines[2];
    EXPECT_NE(lines[2].find("of the pings received, 0 lost between the sonar input and the recorder"), std::string::npos)
        << lines[2];
}

}  // namespace
}  // namespace qv
