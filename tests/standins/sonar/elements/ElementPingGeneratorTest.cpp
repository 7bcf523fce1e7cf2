/*
 * Checks generated sonar element pings by decoding them again and comparing the result with known
 * geometry. The two helpers below read I/Q samples from the message bodies and sum them across one
 * side's elements with a steering phase, so that signs, port order and angles are tested together
 * instead of one by one. Other cases compare the generator's truth with plain trigonometry, the
 * header fields with the settings, and pings of differing settings with each other. The last case
 * drives the same kind of ping through the scene's pinger.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "standins/sonar/elements/ElementPingGenerator.h"
#include "standins/sonar/scene/ScenePinger.h"

namespace qv::standin {
namespace {

constexpr double kPi = std::numbers::pi;

std::complex<double> sampleOf(const SonarMessage& m, uint32_t j) {
    int16_t iq[2];
    std::memcpy(iq, m.body().data() + kSonarDataHeaderSize + 4 * j, sizeof iq);
    return {double(iq[0]), double(iq[1])};
}

// The slot an element takes in the engine's assembly: direction 1 reverses the port order
// and keeps the starboard order, any other direction the other way round.
int engineSlot(int element, int count, int direction) {
    // Even channels are port and odd ones starboard, so halving gives the index within the side.
    // With 16 elements, channels 6 and 7 both give k = 3: direction 1 puts them in slots 12 and 3,
    // any other direction in slots 3 and 12.
    const int k = element / 2;
    if (element % 2 == 0) return direction == 1 ? count - 1 - k : k;
    return direction == 1 ? k : count - 1 - k;
}

// |sum over slots of y_i e^{i i c}| with the steering phase step of the angle estimation,
// c = -kd sin(psi), psi = (-install + roll_s) + pi/2 - theta.
double steeredSum(const std::vector<SonarMessagePtr>& ping, const ElementSceneSettings& s, int side, uint32_t j,
                  double theta) {
    const ElementArraySide& a = s.sides[size_t(side)];
    // Phase in radians between neighbouring elements for a wave arriving along the array.
    const double kd = 2 * kPi * s.centreFrequency / s.soundSpeed * a.spacing;
    // Roll lowers one side while it raises the other, hence the opposite sign for starboard.
    const double rollS = (side == 0 ? s.roll : -s.roll) * kPi / 180;
    const double psi = -a.installAngle * kPi / 180 + rollS + kPi / 2 - theta;
    const double c = -kd * std::sin(psi);
    std::complex<double> sum;
    for (const auto& m : ping) {
        if (m->header.channel % 2 != side) continue;
        const int slot = engineSlot(m->header.channel, a.elements, a.mountingDirection);
        sum += sampleOf(*m, j) * std::polar(1.0, slot * c);
    }
    // The magnitude drops any phase common to all elements, so only the phase step from slot to
    // slot matters.
    return std::abs(sum);
}

TEST(ElementPingGenerator, SteeringAtTheTrueAngleSumsCoherentlyAndAtTheMirroredOneNot) {
    for (double roll : {0.0, 6.0}) {
        for (int direction : {0, 1}) {
            ElementSceneSettings s;
            s.roll = roll;
            s.sides[0].mountingDirection = direction;
            s.sides[1].mountingDirection = direction;
            ElementPingGenerator generator(s);
            const auto ping = generator.ping(7);
            // 16 elements a side by default, which is also the factor in the coherent sum below.
            ASSERT_EQ(ping.size(), 32u);
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(testing::Message() << "roll " << roll << " direction " << direction << " side " << side);
                for (uint32_t j : {800u, 1500u, 3000u}) {
                    const ElementTruth t = generator.truth(side, j);
                    ASSERT_TRUE(t.seafloor);
                    // One element's magnitude: the coherent sum is 16 of them.
                    const double one = std::abs(sampleOf(*ping[size_t(side)], j));
                    const double atTruth = steeredSum(ping, s, side, j, t.angle);
                    // With a = roll_s - install, sin(psi) is cos(a - theta), and the mirrored
                    // angle gives cos(a + theta). The two are equal when a is 0, so this check can
                    // only tell them apart while the array is tilted by its installation or by
                    // roll.
                    const double mirrored = steeredSum(ping, s, side, j, -t.angle);
                    EXPECT_NEAR(atTruth, 16 * one, 0.02 * 16 * one) << j;
                    EXPECT_LT(mirrored, 0.5 * atTruth) << j;
                }
            }
        }
    }
}

TEST(ElementPingGenerator, TruthOfAFlatAndASlopingSeafloor) {
    ElementSceneSettings s;
    s.altitude = 20;
    ElementPingGenerator flat(s);
    // 40 us a sample at 1500 m/s: 0.03 m of slant range.
    EXPECT_NEAR(flat.rangeOf(1000), 30.0, 1e-9);
    EXPECT_FALSE(flat.truth(0, 600).seafloor);  // 18 m: water
    for (int side = 0; side < 2; ++side) {
        const ElementTruth t = flat.truth(side, 1000);
        ASSERT_TRUE(t.seafloor);
        EXPECT_NEAR(t.depth, 20.0, 1e-6);
        // The angle is measured from straight down: acos(20 / 30) is about 0.841 rad, or 48.2
        // degrees.
        EXPECT_NEAR(t.angle, std::acos(20.0 / 30.0), 1e-6);
        // The array sits 0.08 m off the centre line, so across-track is 0.08 + 22.36 = 22.44 m,
        // positive outwards on both sides.
        EXPECT_NEAR(t.acrossTrack, 0.08 + std::sqrt(30.0 * 30.0 - 400.0), 1e-6);
    }
    s.acrossSlope = 0.1;  // deeper to starboard
    ElementPingGenerator sloping(s);
    const ElementTruth port = sloping.truth(0, 1500), starboard = sloping.truth(1, 1500);
    // Across-track is positive on port too, so the same slope is subtracted here and added for
    // starboard.
    EXPECT_NEAR(port.depth, 20.0 - 0.1 * port.acrossTrack, 1e-6);
    EXPECT_NEAR(starboard.depth, 20.0 + 0.1 * starboard.acrossTrack, 1e-6);
    EXPECT_GT(port.angle, starboard.angle);  // the shallower side is seen further out
}

TEST(ElementPingGenerator, MessagesCarryTheHeaderTheEngineReads) {
    ElementSceneSettings s;
    s.sides[1].elements = 12;
    s.roll = -3.0;
    ElementPingGenerator generator(s);
    const auto ping = generator.ping(42);
    // 16 port elements and 12 starboard ones.
    ASSERT_EQ(ping.size(), 28u);
    for (const auto& m : ping) {
        const SonarDataHeader& h = *sonarDataHeader(*m);
        EXPECT_EQ(m->header.type, SonarDataMessage);
        EXPECT_EQ(m->header.subsystem, 40);
        EXPECT_EQ(m->bodySize(), kSonarDataHeaderSize + 4 * 3334);
        EXPECT_EQ(h.pingNumber, 42u);
        EXPECT_EQ(h.dataFormat, 1);
        EXPECT_EQ(h.sampleInterval, 40000u);
        EXPECT_EQ(h.fullStartFrequency(), 23000u);
        EXPECT_EQ(h.fullEndFrequency(), 23000u);
        EXPECT_EQ(h.groupId, 84 + m->header.channel % 2);
        EXPECT_EQ(h.pulseInfoLow, 1);
        EXPECT_EQ(h.validityFlags & (ValidAttitude | ValidSoundSpeed), ValidAttitude | ValidSoundSpeed);
        // Roll is stored in steps of 180 / 32768, about 0.0055 degrees, so the tolerance has to
        // allow for rounding.
        EXPECT_NEAR(h.roll * 180.0 / 32768.0, -3.0, 0.01);
        EXPECT_FLOAT_EQ(h.soundSpeed, 1500.0f);
        // Ping 42 falls 42 x 100 ms = 4200 ms after the start time; the remainder by a day's
        // milliseconds is 28,804,200.
        EXPECT_EQ(h.millisecondsToday, (1'800'000'000'000 + 4200) % 86'400'000);
    }
    // Elements 0..31 but the starboard ones beyond index 11.
    EXPECT_EQ(ping.back()->header.channel, 30);

    // Frequency fields left empty: the same samples, fields 0.
    s.frequencyFields = false;
    const auto empty = ElementPingGenerator(s).ping(42);
    ASSERT_EQ(empty.size(), ping.size());
    for (size_t i = 0; i < ping.size(); ++i) {
        const SonarDataHeader& h = *sonarDataHeader(*empty[i]);
        EXPECT_EQ(h.fullStartFrequency(), 0u);
        EXPECT_EQ(h.fullEndFrequency(), 0u);
        const auto samples = [](const SonarMessagePtr& m) { return m->body().subspan(kSonarDataHeaderSize); };
        // Only the bytes after the header are compared, since the headers differ in their
        // frequency fields.
        EXPECT_TRUE(std::ranges::equal(samples(empty[i]), samples(ping[i]))) << i;
    }
}

TEST(ElementPingGenerator, TargetEchoShadowNoiseAndWaterColumn) {
    ElementSceneSettings s;
    s.target = ElementTarget{15.0, 2.0, 4.0};
    ElementPingGenerator generator(s);
    const auto quiet = ElementPingGenerator(ElementSceneSettings{}).ping(3);
    const auto withTarget = generator.ping(3);
    // The target's range on the starboard side, and the seafloor right behind it.
    const double targetRange = std::hypot(15.0 - 0.08, 18.0);
    // The top is 20 - 2 = 18 m below the array, giving a range of about 23.38 m; at 0.03 m a
    // sample that is sample 779.
    const auto targetSample = static_cast<uint32_t>(targetRange / generator.rangeOf(1));
    EXPECT_GT(std::abs(sampleOf(*withTarget[1], targetSample)), 2.0 * std::abs(sampleOf(*quiet[1], targetSample)));
    // The ray over its top meets the seafloor at 0.08 + 14.92 x 20 / 18 = 16.66 m.
    const auto behind = static_cast<uint32_t>(std::hypot(16.0 - 0.08, 20.0) / generator.rangeOf(1));
    // 16 m across-track lies between the target at 15 m and the shadow's end at 16.66 m.
    EXPECT_LT(std::abs(sampleOf(*withTarget[1], behind)), 0.1 * std::abs(sampleOf(*quiet[1], behind)));
    // Port sees no target.
    EXPECT_EQ(sampleOf(*withTarget[0], targetSample), sampleOf(*quiet[0], targetSample));

    // Starting from fresh settings removes the target, so it cannot add to the water column level.
    s = ElementSceneSettings{};
    s.snrDb = 20.0;
    s.waterColumnEchoes = true;
    const auto noisy = ElementPingGenerator(s).ping(3);
    double water = 0;
    // Samples 50 to 599 end just short of 18 m, before the seafloor at 20 m, so whatever is found
    // here comes from noise or water column echoes.
    for (uint32_t j = 50; j < 600; ++j) water = std::max(water, std::abs(sampleOf(*noisy[0], j)));
    EXPECT_GT(water, 0.0);
    // Same settings, same ping: the same bytes.
    const auto again = ElementPingGenerator(s).ping(3);
    // The noise must therefore depend on nothing but the settings and the ping number.
    EXPECT_EQ(0, std::memcmp(noisy[5]->wireBytes().data(), again[5]->wireBytes().data(), noisy[5]->wireBytes().size()));
}

TEST(ScenePinger, AnElementSubsystemSendsEveryElementOfEachPing) {
    SceneSettings settings;
    settings.altitude = 20;
    settings.elements.samples = 500;
    SeafloorScene scene(settings);
    std::vector<SonarMessagePtr> sent;
    ScenePinger pinger(scene, [&](SonarMessagePtr m) { sent.push_back(std::move(m)); });
    pinger.setPinging(SubsystemElements1, true, 100);
    // The step returns messages, not pings: one ping is 32 messages, one for each element.
    EXPECT_EQ(pinger.step(0), 32);
    EXPECT_EQ(pinger.step(100), 32);
    ASSERT_EQ(sent.size(), 64u);
    EXPECT_EQ(sent.front()->header.subsystem, SubsystemElements1);
    // Numbering starts at 0, so the second ping's messages carry 1.
    EXPECT_EQ(sonarDataHeader(*sent.back())->pingNumber, 1u);
}

}  // namespace
}  // namespace qv::standin
