// The program in-process against the sonar stand-in pinging both side-scan frequencies of a
// dual-frequency type along a geographic track, with the coverage mapper's stand-in on the
// program's CoverageMap port: the mapper is greeted with the recording folder, then receives
// coverage records of both channels from the program's display processing, their heading the
// sensor's heading turned by the navigation heading offset (the pings keep the sensor's own).
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "apps/quorvane/Program.h"
#include "common/messages/MessageTypes.h"
#include "display/coverage/CoverageRecordFeed.h"
#include "standins/coverage/CoverageStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "tests/apps/quorvane/ProgramStart.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kType = 4;  // dual-frequency side-scan: subsystems 20 and 21

TEST(CoverageProgram, TheMapperReceivesRecordsOfBothSideScanChannels) {
    test::TempDir tmp;
    standin::SonarStandinOptions options;
    options.model.sonarType = 1;  // what type 4 takes
    options.scene.sideScanSamples = 512;
    options.scene.geographicTrack = true;
    options.scene.speed = 2.0;  // moving: a record for every ping
    options.scene.heading = 30.0;
    standin::SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    const std::string folder = tmp.path().string();
    const std::string recordFolder = "D:\\survey\\line9";
    const std::string startupFile = test::writeProgramFiles(
        folder, kType,
        test::sonarLinkSettings(sonar.commandPort(), sonar.dataPort()) + "[General]\nCoverageMapping=1\n[Storage]\nRecordDir=" +
            recordFolder + "\n[Nav]\nHeadingOffset=10\n");
    Program program(ProgramOptions{.startupFile = startupFile});
    program.setShutdownWait([](int64_t) {});
    test::startWithoutWindows(program, kType, folder);

    ASSERT_TRUE(test::waitUntil([&] { return program.coverageMapperLink().listeningPort() != 0; }));
    standin::CoverageStandinOptions mapperOptions;
    mapperOptions.port = program.coverageMapperLink().listeningPort();
    mapperOptions.holdPresence = false;  // other programs of this user may be looking for the mapper
    mapperOptions.keepAliveIntervalMs = 0;
    standin::CoverageStandin mapper(mapperOptions);
    ASSERT_TRUE(mapper.start());
    ASSERT_TRUE(test::waitUntil([&] { return program.coverageMapperLink().state().connected.load() == 1; }));

    for (int slot : {1, 2}) {
        program.sonar()->changeSlot(slot, [&](SubsystemConfig& c) {
            c.SonarOn = 1;
        });
    }
    auto records = [&] {
        std::map<uint8_t, int> perSubsystem;
        for (const standin::PeerMessage& m : mapper.received())
            if (m.header.type == CoverageRecordMessage) ++perSubsystem[m.header.subsystem];
        return perSubsystem;
    };
    ASSERT_TRUE(test::waitUntil([&] {
        program.sonar()->heartbeat();  // the sonar timer's pass
        const auto r = records();
        return r.count(SubsystemSideScan0) && r.at(SubsystemSideScan0) >= 3 && r.count(SubsystemSideScan1) &&
               r.at(SubsystemSideScan1) >= 3;
    }, 60'000)) << records()[SubsystemSideScan0] << " " << records()[SubsystemSideScan1];

    const auto got = mapper.received();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].header.type, SurveyFolderMessage);
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].body.data()), recordFolder.c_str());
    for (const auto& m : got) {
        if (m.header.type != CoverageRecordMessage) continue;
        ASSERT_EQ(m.body.size(), kCoverageRecordBodySize);
        uint16_t mode;
        std::memcpy(&mode, m.body.data() + CoverageRecordFeed::kPositionMode, 2);
        EXPECT_EQ(mode, CoverageRecordFeed::kModeGeographic);
        float heading;
        std::memcpy(&heading, m.body.data() + CoverageRecordFeed::kHeading, 4);
        EXPECT_FLOAT_EQ(heading, 40.0f) << "30 degrees from the sensor, turned by the offset of 10";
    }

    program.exit(startup::ExitKind::DontSaveSettings);
    mapper.stop();
}

}  // namespace
}  // namespace qv
