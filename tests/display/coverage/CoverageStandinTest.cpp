// End to end, in-process: the sonar stand-in streams side-scan pairs of a dual-frequency type
// at 10 Hz on its data port; the display processing hands every processed pair to the coverage
// feed, whose records go over the coverage link to the coverage mapper's stand-in.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <map>

#include "core/links/CompanionProfiles.h"
#include "core/links/CoverageFeed.h"
#include "core/links/SurveyFolder.h"
#include "core/netmgr/NetworkManager.h"
#include "display/coverage/CoverageRecordFeed.h"
#include "display/sysinfo/SystemInfoStore.h"
#include "standins/coverage/CoverageStandin.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "tests/display/dataproc/DataprocFixture.h"
#include "tests/support/StandinLinks.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

constexpr int kType = 4;  // dual-frequency side-scan: subsystems 20 and 21
constexpr const char* kRecordingFolder = "C:\\Survey\\Run7";

class CoverageStandinTest : public test::ProcessingFixture {};

TEST_F(CoverageStandinTest, OneRecordASecondPerChannelWhileFixedThenOnePerPing) {
    app.systemType = SystemType{kType};
    test::mapDisplayChannels(store, systemTypeRow(SystemType{kType}).channelMap);
    general.CoverageMapping = 1;

    links::CompanionLinkConfig config = links::companionLinkConfig(links::CompanionConnection::CoverageMap, app, general);
    config.windowTitle = "CoverageStandinTest-" + std::to_string(::getpid());
    config.companionWanted = [] { return false; };
    config.connection = [] {
        net::ConnectionSettings c;
        c.hostName = "127.0.0.1";
        // Port 0 lets the system choose a free port, so the real number has to be read back from
        // the link once it listens.
        c.port = 0;
        return c;
    };
    config.surveyFolder = [] { return links::surveyFolderTexts({.systemType = SystemType{kType}, .recordingFolder = kRecordingFolder}); };
    links::CoverageFeed link(config);
    ASSERT_EQ(link.start(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return link.listeningPort() != 0; }));
    standin::CoverageStandinOptions o;
    o.port = link.listeningPort();
    o.title = config.windowTitle;
    o.keepAliveIntervalMs = 0;
    standin::CoverageStandin mapper(o);
    ASSERT_TRUE(mapper.start());
    ASSERT_TRUE(test::waitUntil([&] { return link.state().connected.load() == 1; }));

    SystemInfoStore systemInfo(nullptr, nullptr);
    systemInfo.start();
    // The callback holds the link by reference; the link is declared earlier and so outlives the
    // feed.
    CoverageRecordFeed feed(app, general, systemInfo, [] { return NavSettings{}; },
                            [&](SonarMessagePtr m) { link.enqueue(std::move(m)); });
    services.coverage = &feed;

    standin::SonarStandin sonar;
    ASSERT_TRUE(sonar.start());
    NetworkManager manager(app, basics.clock, basics.timeSync);
    BathyBinningSettings binning(app);
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(
        test::busServices(services, manager.displayBus(), manager.sonarInputBus(), app, binning));
    manager.setSettings(test::standinLinkSettings(app.profile(), kType, sonar));
    // Both ends are checked because stream() sends without waiting for a receiver.
    ASSERT_TRUE(test::waitUntil([&] { return manager.getLinkStatus().links[1].up() && sonar.connected(standin::SonarPort::Data); }));

    // Recounts the mapper's whole history at each call, so results are running totals, and a
    // subsystem without records has no entry.
    auto records = [&] {
        std::map<uint8_t, int> perSubsystem;
        for (const standin::PeerMessage& m : mapper.received())
            if (m.header.type == CoverageRecordMessage) ++perSubsystem[m.header.subsystem];
        return perSubsystem;
    };
    auto stream = [&](const standin::SceneSettings& s, uint32_t pings) {
        const standin::SeafloorScene scene(s);
        standin::ScenePinger pinger(scene, [&](SonarMessagePtr m) { sonar.send(standin::SonarPort::Data, m->wireBytes()); });
        pinger.setPinging(SubsystemSideScan0, true, 100);
        pinger.setPinging(SubsystemSideScan1, true, 100);
        // Time is simulated: ping n is stamped n x 100 ms, so thirty pings span 0 to 2900 ms
        // however fast the loop runs.
        for (uint32_t n = 0; n < pings; ++n) pinger.step(n * 100);
    };

    // Thirty pings at one position over three seconds: three records per channel.
    standin::SceneSettings fixed;
    fixed.sideScanSamples = 512;
    fixed.geographicTrack = true;
    fixed.speed = 0.0;
    // Near 0 N 0 E: the records' float minutes resolve the 20 cm the towfish moves a ping.
    fixed.startLatitude = 0.5;
    fixed.startLongitude = 0.5;
    stream(fixed, 30);
    // count() guards at(), which throws for a missing key while the first records are still on
    // their way.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto r = records();
        return r.count(SubsystemSideScan0) && r.at(SubsystemSideScan0) == 3 && r.count(SubsystemSideScan1) &&
               r.at(SubsystemSideScan1) == 3;
    })) << records()[SubsystemSideScan0] << " " << records()[SubsystemSideScan1];

    // The scene moves: one record per ping.
    standin::SceneSettings moving = fixed;
    // 2 m/s at ten pings a second is 0.2 m a ping, enough for each ping to count as a new
    // position.
    moving.speed = 2.0;
    // The second run starts ten seconds later, clear of the three seconds the first run covered,
    // so time does not step back for the feed.
    moving.startUnixMs += 10'000;
    stream(moving, 10);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto r = records();
        // Three from the fixed run and ten from this one. at() needs no guard here, since the
        // first wait has shown that both entries exist.
        return r.at(SubsystemSideScan0) == 13 && r.at(SubsystemSideScan1) == 13;
    })) << records()[SubsystemSideScan0] << " " << records()[SubsystemSideScan1];

    const auto got = mapper.received();
    ASSERT_FALSE(got.empty());
    // The survey folder comes ahead of the coverage records on a new connection.
    EXPECT_EQ(got[0].header.type, SurveyFolderMessage);
    EXPECT_STREQ(reinterpret_cast<const char*>(got[0].body.data()), kRecordingFolder);
    for (const auto& m : got) {
        if (m.header.type != CoverageRecordMessage) continue;
        EXPECT_EQ(m.body.size(), kCoverageRecordBodySize);
        uint16_t mode;
        std::memcpy(&mode, m.body.data() + CoverageRecordFeed::kPositionMode, 2);
        EXPECT_EQ(mode, CoverageRecordFeed::kModeGeographic);
    }

    // The processor goes first, so that it hands nothing more to the feed while the link and the
    // mapper shut down.
    processor.reset();
    link.stop();
    mapper.stop();
}

}  // namespace
}  // namespace qv
