#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "standins/sonar/scene/ScenePinger.h"
#include "standins/sonar/scene/SeafloorScene.h"

namespace qv::standin {
namespace {

std::vector<int16_t> samplesOf(const SonarMessage& m) {
    const auto body = m.body().subspan(kSonarDataHeaderSize);
    std::vector<int16_t> v(body.size() / 2);
    std::memcpy(v.data(), body.data(), v.size() * 2);
    return v;
}

TEST(SeafloorSceneTest, SideScanShowsTheSeabedAtTheAltitudeAndTargetsOnTheirSide) {
    SceneSettings s;
    s.altitude = 12.0;
    s.targets = {{0.0, -20.0, 2.0, 0.9}};
    const SeafloorScene scene(s);
    SonarMessagePtr port = scene.sideScanPing(0, SubsystemSideScan1, 0);
    SonarMessagePtr stbd = scene.sideScanPing(0, SubsystemSideScan1, 1);
    ASSERT_TRUE(port && stbd);
    EXPECT_EQ(port->header.type, SonarDataMessage);
    EXPECT_EQ(port->header.subsystem, SubsystemSideScan1);
    EXPECT_EQ(stbd->header.channel, 1);
    const SonarDataHeader* h = sonarDataHeader(*port);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->fullSampleCount(), s.sideScanSamples);
    EXPECT_EQ(port->bodySize(), kSonarDataHeaderSize + 2 * s.sideScanSamples);

    const double metresPerSample = s.soundSpeed / (2 * s.sideScanSampleRate);
    const auto p = samplesOf(*port), q = samplesOf(*stbd);
    const size_t bottom = static_cast<size_t>(12.0 / metresPerSample);
    for (size_t i = 0; i + 2 < bottom; ++i) ASSERT_LT(p[i], 200) << "water column at " << i;
    EXPECT_GT(p[bottom + 2], 8000) << "first bottom return";
    const size_t target = static_cast<size_t>(std::hypot(20.0, 12.0) / metresPerSample);
    EXPECT_GT(p[target], 29000) << "target on the port side";
    EXPECT_LT(q[target], 29000) << "nothing on the starboard side";
    EXPECT_LT(p[target + 40], 1000) << "its shadow";
    // Deterministic: the same ping again is the same message.
    SonarMessagePtr again = scene.sideScanPing(0, SubsystemSideScan1, 0);
    EXPECT_EQ(samplesOf(*again), p);
}

TEST(SeafloorSceneTest, SubBottomShowsSeabedAndLayer) {
    SceneSettings s;
    s.altitude = 12.0;
    s.layerDepth = 3.0;
    const SeafloorScene scene(s);
    SonarMessagePtr m = scene.subBottomPing(0, 0);
    ASSERT_TRUE(m);
    const auto v = samplesOf(*m);
    const size_t seabed = static_cast<size_t>(2 * 12.0 / s.soundSpeed * s.subBottomSampleRate);
    const size_t layer = static_cast<size_t>(
        std::lround(seabed + 2 * 3.0 / s.sedimentSoundSpeed * s.subBottomSampleRate));
    EXPECT_NEAR(v[seabed], s.seabedReflection * 32767, 1500);
    EXPECT_NEAR(v[layer], s.layerReflection * 32767, 1500);
    EXPECT_LT(std::abs(v[(seabed + layer) / 2]), 1500);
}

TEST(SeafloorSceneTest, SlopeChangesTheAltitudeAlongTrack) {
    SceneSettings s;
    s.altitude = 12.0;
    s.slope = -0.05;
    s.speed = 2.0;
    s.pingIntervalMs = 100;
    const SeafloorScene scene(s);
    EXPECT_DOUBLE_EQ(scene.altitudeAt(0), 12.0);
    EXPECT_NEAR(scene.altitudeAt(50), 12.0 - 0.05 * 10.0, 1e-9);  // 10 m along track
}

TEST(ScenePingerTest, PingsOnlyTheSubsystemsThatArePingingAtTheirRate) {
    const SeafloorScene scene(SceneSettings{});
    std::vector<SonarMessagePtr> sent;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) { sent.push_back(std::move(m)); });
    pinger.setPinging(SubsystemSideScan0, true, 100);
    pinger.setPinging(SubsystemSubBottom, true, 250, 2);
    EXPECT_EQ(pinger.step(1000), 2 + 2);  // the first of each at once
    EXPECT_EQ(pinger.step(1250), 2 * 2 + 2);  // side-scan at 1100 and 1200, sub-bottom at 1250
    pinger.setPinging(SubsystemSubBottom, false, 0);
    EXPECT_EQ(pinger.step(1300), 2);
    EXPECT_FALSE(pinger.pinging(SubsystemSubBottom));
    std::vector<uint32_t> pings;
    for (const auto& m : sent) {
        if (m->header.subsystem == SubsystemSideScan0 && m->header.channel == 0) {
            pings.push_back(sonarDataHeader(*m)->pingNumber);
        }
    }
    EXPECT_EQ(pings, (std::vector<uint32_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace qv::standin
