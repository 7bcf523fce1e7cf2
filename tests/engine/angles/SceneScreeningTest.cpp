// The screening on the generator's scenes: a target standing off the seafloor, its shadow,
// echoes in the water column, and soundings the message must leave out.

#include "engine/angles/AngleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ChannelRecords.h"
#include "engine/dsp/DSPLibLapack.h"
#include "tests/engine/angles/BathymetryReader.h"
#include "tests/engine/angles/ScenePing.h"

namespace qv::engine {
namespace {

using standin::ElementPingGenerator;
using standin::ElementSceneSettings;

constexpr double kDeg = 3.14159265358979323846 / 180.0;

ElementSceneSettings scene() {
    ElementSceneSettings s;
    s.altitude = 20.0;
    s.sampleIntervalNs = 10'000;
    s.samples = 8000;  // 60 m
    for (auto& side : s.sides) {
        side.horizontalOffset = 0.0;
    }
    return s;
}

ProcessingParameterBlock parameters() {
    ProcessingParameterBlock p = channelStateDefaults();
    p.Processing = 1;
    p.PortArrayElements = 16;
    p.StbdArrayElements = 16;
    p.StbdMountingDirection = 0;
    p.ShadowFilterSensitivity = 0.25f;
    p.IntensityFilterFactor = 0.0f;
    return p;
}

struct ScreenedPing {
    explicit ScreenedPing(const ElementSceneSettings& s, const ProcessingParameterBlock& p)
        : generator(s), ping(generator, 5) {
        flags = processor.findAngles(ElementPing{p, ping.slots[0], ping.slots[1]});
    }
    // Slant range in metres of a sounding, in the time convention of the engine's messages.
    double slant(int side, const Sounding& s) const { return (s.range + 1.0) / processor.side(side).samplesPerMetre; }

    ElementPingGenerator generator;
    test::ScenePing ping;
    AngleProcessor processor{std::make_unique<DSPLibLapack>(), nullptr};
    uint32_t flags = 0;
};

TEST(SceneScreening, ATargetIsASpikeAndItsShadowIsFlagged) {
    ElementSceneSettings s = scene();
    s.target = standin::ElementTarget{30.0, 3.0, 10.0};  // starboard, 3 m off the bottom, strong
    ProcessingParameterBlock p = parameters();
    p.MinProcessingRange = 30.0f;
    p.maxProcessRange = 45.0f;
    const ScreenedPing run(s, p);
    const double targetRange = std::hypot(30.0, 17.0);
    // The ray over the target's top meets the seafloor 20 / 17 x 30 m out.
    const double shadowFrom = std::hypot(30.0, 20.0) + 0.3;
    const double shadowTo = std::hypot(30.0 * 20.0 / 17.0, 20.0) - 0.3;
    int spikes = 0, onTarget = 0, shadowed = 0, inShadow = 0, elsewhereFlagged = 0, elsewhere = 0;
    for (const Sounding& sounding : run.processor.outputSoundings(1)) {
        const double r = run.slant(1, sounding);
        if (std::fabs(r - targetRange) < 0.1) {
            ++onTarget;
            spikes += (sounding.flags & FlagSpike) ? 1 : 0;
        } else if (r > shadowFrom && r < shadowTo) {
            ++inShadow;
            shadowed += (sounding.flags & FlagShadow) ? 1 : 0;
        } else if (r > shadowTo + 1.0 || r < targetRange - 4.0) {
            ++elsewhere;
            elsewhereFlagged += sounding.flags != 0 ? 1 : 0;
        }
    }
    ASSERT_GT(onTarget, 10);
    EXPECT_GT(spikes, onTarget * 8 / 10) << "the target stands 3 m above its neighbours";
    ASSERT_GT(inShadow, 100);
    EXPECT_EQ(shadowed, inShadow);
    ASSERT_GT(elsewhere, 300);
    EXPECT_LT(elsewhereFlagged, elsewhere / 20) << "the open seafloor passes";
    // The port side has no target: nothing there is a spike.
    for (const Sounding& sounding : run.processor.outputSoundings(0)) {
        EXPECT_FALSE(sounding.flags & FlagSpike) << run.slant(0, sounding);
    }
}

TEST(SceneScreening, WaterColumnEchoesAreFlagged) {
    ElementSceneSettings s = scene();
    s.waterColumnEchoes = true;
    ProcessingParameterBlock p = parameters();
    p.MinProcessingRange = 2.0f;
    p.maxProcessRange = 30.0f;
    const ScreenedPing run(s, p);
    int inWater = 0;
    for (int side = 0; side < 2; ++side) {
        for (const Sounding& sounding : run.processor.outputSoundings(side)) {
            // Altitude valid: the gate is a quarter of it, so all nearer than 15 m is water.
            if (run.slant(side, sounding) < 14.9) {
                ++inWater;
                EXPECT_TRUE(sounding.flags & FlagWaterColumn) << run.slant(side, sounding);
            }
        }
    }
    EXPECT_GT(inWater, 100);
}

// What is beyond the maximum output angle or outside the depth limits never reaches the
// message; the rest does, flags and all.
TEST(SceneScreening, SoundingsBeyondTheAngleOrDepthLimitsAreNotInTheMessage) {
    ElementSceneSettings s = scene();
    s.acrossSlope = std::tan(5.0 * kDeg);  // starboard deepens outward
    ProcessingParameterBlock p = parameters();
    p.DecimationFactor = 4;
    p.MaxOutputAngle = 65.0f;
    p.MaxAltitude = 22.0f;
    const ScreenedPing run(s, p);
    for (int side = 0; side < 2; ++side) {
        const auto bytes = run.processor.bathymetryMessage(side);
        const auto message = test::readBathymetry(bytes);
        ASSERT_TRUE(message) << side;
        EXPECT_EQ(message->count, run.processor.outputSoundings(side).size());
        EXPECT_LT(message->count, run.processor.soundings(side).size()) << "some were left out";
        EXPECT_GT(message->count, 300) << side;
        for (size_t i = 0; i < message->count; ++i) {
            const double r = message->rangeMetres(i, 1500.0);
            const double angle = message->angleDegrees(i);
            EXPECT_LT(angle, 65.0) << side << " " << i;
            EXPECT_LT(r * std::cos(angle * kDeg), 22.05) << side << " " << i;
            EXPECT_EQ(message->soundings[i].flags & (FlagAngle | FlagDepth), 0) << side << " " << i;
        }
    }
}

}  // namespace
}  // namespace qv::engine
