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

}  // namespace
}  // namespace qv
