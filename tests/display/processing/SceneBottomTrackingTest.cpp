#include <gtest/gtest.h>

#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/display/processing/ProcessingFixture.h"

namespace qv {
namespace {

// The stand-in's scene at 12 m altitude, streamed as side-scan pairs through the channel
// processing with the tracker as the altitude source: the tracker finds the altitude.
class SceneBottomTrackingTest : public test::ProcessingFixture {};

TEST_F(SceneBottomTrackingTest, TrackerFindsTheSceneAltitude) {
    standin::SceneSettings scene;
    scene.altitude = 12.0;
    scene.slope = 0.01;  // a gently rising seabed
    scene.targets = {{4.0, -25.0, 3.0, 0.9}, {8.0, 30.0, 3.0, 0.9}};
    const standin::SeafloorScene seafloor(scene);
    general.TrackSource = 2;
    general.markChanged();
    configure(2, [](DisplayChannelSettings& s) {
        s.pairFlag = 1;
        s.subsystemCode = 20;
        s.sonarChannel = 0;
    });
    auto p = makeProcessor(2);
    int tracked = 0;
    for (uint32_t ping = 0; ping < 40; ++ping) {
        SonarMessagePtr port = seafloor.sideScanPing(ping, 20, 0);
        SonarMessagePtr stbd = seafloor.sideScanPing(ping, 20, 1);
        ASSERT_TRUE(port && stbd);
        DisplayChannelProcessor::PingSide a{sonarDataHeader(*port),
                                            port->body().subspan(kSonarDataHeaderSize)};
        DisplayChannelProcessor::PingSide b{sonarDataHeader(*stbd),
                                            stbd->body().subspan(kSonarDataHeaderSize)};
        p->processSideScanChannel(port->header, a, b, MessageSourceSonarData);
        auto out = records();
        ASSERT_EQ(out.size(), 2u);
        if (out[0]->altitudeSource != 2) continue;
        ++tracked;
        const double truth = seafloor.altitudeAt(ping);
        EXPECT_NEAR(out[0]->bottomRange, truth, 0.3) << "ping " << ping;
        EXPECT_NEAR(a.header->altitude / 1000.0, truth, 0.3);
        EXPECT_TRUE(b.header->validityFlags & ValidAltitude);
    }
    EXPECT_GE(tracked, 35) << "the tracker settles within a few pings";
    EXPECT_NEAR(general.currentAltitude, seafloor.altitudeAt(39), 0.3);
}


// Two side-scan frequencies whose detections disagree by a metre (each frequency sees its own
// scene) feed one tracker: both display channels show the one fused altitude, between the
// two, ping after ping, and the current altitude no longer flips between them.
TEST_F(SceneBottomTrackingTest, TwoFrequenciesShowOneFusedAltitude) {
    standin::SceneSettings low, high;
    low.altitude = 11.5;
    high.altitude = 12.5;
    const standin::SeafloorScene lowScene(low), highScene(high);
    general.TrackSource = 2;
    general.markChanged();
    struct Frequency {
        int channel;
        uint8_t subsystem;
        const standin::SeafloorScene* scene;
    };
    const Frequency frequencies[] = {{2, 20, &lowScene}, {3, 21, &highScene}};
    std::vector<std::unique_ptr<DisplayChannelProcessor>> processors;
    for (const Frequency& f : frequencies) {
        configure(f.channel, [&](DisplayChannelSettings& s) {
            s.pairFlag = 1;
            s.subsystemCode = f.subsystem;
            s.sonarChannel = 0;
        });
        processors.push_back(makeProcessor(f.channel));
    }
    int fused = 0;
    for (uint32_t ping = 0; ping < 30; ++ping) {
        float altitude[2] = {-1, -1};
        for (size_t k = 0; k < 2; ++k) {
            const Frequency& f = frequencies[k];
            SonarMessagePtr port = f.scene->sideScanPing(ping, f.subsystem, 0);
            SonarMessagePtr stbd = f.scene->sideScanPing(ping, f.subsystem, 1);
            ASSERT_TRUE(port && stbd);
            DisplayChannelProcessor::PingSide a{sonarDataHeader(*port),
                                                port->body().subspan(kSonarDataHeaderSize)};
            DisplayChannelProcessor::PingSide b{sonarDataHeader(*stbd),
                                                stbd->body().subspan(kSonarDataHeaderSize)};
            processors[k]->processSideScanChannel(port->header, a, b, MessageSourceSonarData);
            auto out = records();
            ASSERT_EQ(out.size(), 2u);
            if (out[0]->altitudeSource == 2) altitude[k] = out[0]->bottomRange;
        }
        // From the fourth ping on both frequencies' tracks are filtered and take part.
        if (ping < 3) continue;
        ASSERT_GE(altitude[0], 0) << "ping " << ping;
        ASSERT_GE(altitude[1], 0) << "ping " << ping;
        ++fused;
        EXPECT_NEAR(altitude[0], altitude[1], 0.01) << "ping " << ping;
        EXPECT_GT(altitude[0], low.altitude) << "ping " << ping;
        EXPECT_LT(altitude[0], high.altitude) << "ping " << ping;
        EXPECT_FLOAT_EQ(general.currentAltitude, altitude[1]) << "ping " << ping;
    }
    EXPECT_EQ(fused, 27);
}

}  // namespace
}  // namespace qv
