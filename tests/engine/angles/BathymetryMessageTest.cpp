// The BathymetryMessage of one side built from fixed values, against hand-computed bytes.

#include "engine/angles/AngleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "engine/core/ChannelRecords.h"
#include "tests/engine/angles/BathymetryReader.h"

namespace qv::engine {
namespace {

// Radians in one degree.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The range is a fractional sample number on the same scale as firstBin, not metres. The angle is
// given in degrees and stored in radians.
Sounding sounding(float range, double angleDegrees, float amplitude, float quality, float ratio, uint32_t flags = 0) {
    Sounding s;
    s.range = range;
    s.angle = static_cast<float>(angleDegrees * kDeg);
    s.amplitude = amplitude;
    s.quality = quality;
    s.ratio = ratio;
    s.flags = flags;
    return s;
}

// Each test fills a side by hand through side() and then calls build(), so no angle estimation
// runs and the expected bytes follow from the fixed values. That order relies on beginPing()
// leaving the side's values in place. gtest makes a fresh fixture for each test, so no message
// carries over between them.
class MessageBytes : public ::testing::Test {
protected:
    MessageBytes() {
        params_ = channelStateDefaults();
        params_.Processing = 1;
        params_.tvgPer100m = 3;
        params_.maxProcessRange = 75.0f;
        firstPort_ = makeMessage(SonarDataMessage, 248, CommandReply);
        // The built message must carry this sequence in its own header; a nonzero value shows that
        // it was copied.
        firstPort_->header.sequence = 0x5A;
    }

    // Returns the processor's own record, so a test can still change single fields before build(),
    // as the frequency band test does.
    AngleSide& side(int s, std::vector<Sounding> output) {
        AngleSide& a = processor_.side(s);
        a.validation = SideValid;
        a.bodySize = 4248;
        a.subsystem = 41;
        a.pingTime = 1'700'000'000;
        // Only the part below one second reaches the nanoseconds field: 250 ms becomes
        // 250'000'000.
        a.milliseconds = 43'200'250;
        a.pingNumber = 77;
        a.pingsPerCycle = 2;
        a.pingIndex = 1;
        // More than 16 bits can hold, so the message's field keeps the low part, 4'587.
        a.sweepLengthUs = 70'123;
        a.hundredthsValue = 2150;
        a.startFrequency = 220'000.0f;
        a.endFrequency = 240'000.0f;
        a.sampleInterval = 10'000;
        a.sampleCount = 1000;
        a.firstBin = 67;
        a.altitude = 20.0f;
        a.soundSpeed = 1500.0f;
        a.output = std::move(output);
        // The count is held apart from the vector, so the two have to be set together.
        a.outputCount = static_cast<int32_t>(a.output.size());
        return a;
    }

    test::ReadBathymetry build(int s) {
        processor_.beginPing(params_);
        processor_.buildBathymetryMessage(s, firstPort_.get());
        const auto bytes = processor_.bathymetryMessage(s);
        auto read = test::readBathymetry(bytes);
        // This is EXPECT because a gtest ASSERT can only be used in a function returning void.
        // When reading fails, the caller gets a record of zeros without soundings.
        EXPECT_TRUE(read.has_value());
        // The program's own reader takes the same body.
        EXPECT_TRUE(BathymetryBody::parse(bytes.subspan(16)).has_value());
        return read.value_or(test::ReadBathymetry{});
    }

    ProcessingParameterBlock params_;
    // The DSP library and the channel state can both be null because these tests never call
    // findAngles().
    AngleProcessor processor_{nullptr, nullptr};
    SonarMessagePtr firstPort_;
};

TEST_F(MessageBytes, HeaderAndHeadMatchTheHandComputedValues) {
    side(1, {sounding(79.34f, 45.0, 100.0f, 1.0f, 12.4f, FlagSpike | FlagQuality)});
    const auto r = build(1);
    EXPECT_EQ(r.marker, 0x1601);
    EXPECT_EQ(r.version, 0x90);
    EXPECT_EQ(r.session, 0) << "the engine's own session";
    EXPECT_EQ(r.type, 3000);
    EXPECT_EQ(r.commandType, 2);
    EXPECT_EQ(r.subsystem, 41);
    EXPECT_EQ(r.channel, 1);
    EXPECT_EQ(r.sequence, 0x5A) << "the first port element's sequence";
    // The body is 80 bytes of head and one sounding of 8; the 16-byte message header is not
    // counted.
    EXPECT_EQ(r.bodySize, 88u);
    EXPECT_EQ(r.seconds, 1'700'000'000);
    EXPECT_EQ(r.nanoseconds, 250'000'000);
    EXPECT_EQ(r.pingNumber, 77);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.delayNs, 680'000u) << "(first bin + 1) x interval";
    EXPECT_FLOAT_EQ(r.sampleIntervalSeconds, 1e-6f) << "range scale 65536 / 1000 clamped to 10";
    EXPECT_FLOAT_EQ(r.degreesPerCount, 0.006f);

    // The raw body is read for head fields that ReadBathymetry does not hold, such as the sweep
    // length and the altitude time.
    const auto bytes = processor_.bathymetryMessage(1);
    const auto body = bytes.subspan(16);
    EXPECT_EQ(body[14], 1);
    EXPECT_EQ(body[15], 2);
    EXPECT_EQ(body[16], 2);
    EXPECT_EQ(body[17], 1);
    EXPECT_EQ(test::readLe<uint16_t>(body, 18), 70'123 - 65'536);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 20), 21.5f);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 24), 220'000.0f);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 28), 240'000.0f);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 32), 230'000.0f);
    // The sample rate: one second over the interval of 10'000 ns.
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 36), 100'000.0f);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 44), 5.4e-5f);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 52), 0.01f);
    EXPECT_EQ(test::readLe<uint32_t>(body, 60), 0u);
    // 2 x 20 m / 1500 m/s is 26'666'666.67 ns, cut to whole nanoseconds and not rounded up.
    EXPECT_EQ(test::readLe<uint32_t>(body, 64), 26'666'666u) << "two-way time to 20 m";
    EXPECT_EQ(body[68], 5);
    EXPECT_EQ(body[69], 0);
    EXPECT_EQ(body[70], 3);
    EXPECT_EQ(body[71], 0);
    EXPECT_FLOAT_EQ(test::readLe<float>(body, 72), 75.0f);
    EXPECT_EQ(test::readLe<uint32_t>(body, 76), 0u);

    // at() throws when reading failed and left no soundings, where an index would read past the
    // end.
    const test::ReadSounding& s = r.soundings.at(0);
    EXPECT_EQ(s.sampleIndex, 123) << "(79.34 - 67) x 10 + 0.5";
    // 45 degrees / 0.006 degrees per count.
    EXPECT_EQ(s.angleCount, 7500);
    // 40 log10(100) = 80.
    EXPECT_EQ(s.amplitude, 80);
    EXPECT_EQ(s.uncertainty, 0) << "quality 1";
    EXPECT_EQ(s.flags, 9);
    // Quality 1 gives class 7 in the top three bits, and the ratio 12.4 becomes 12 in the low
    // five.
    EXPECT_EQ(s.quality, 7 * 32 + 12);
}

// The lower band is the one of lower frequency, which has the larger value: 180'010 Hz gives
// 5.4e-5 and 180'000 Hz gives 1.08e-4. Start and end are set equal so that their mean is exactly
// the frequency under test.
TEST_F(MessageBytes, FrequencyBandsTakeExactThresholdsIntoTheLowerBand) {
    const std::pair<float, float> cases[] = {
        {500'010.0f, 2.7e-5f}, {500'000.0f, 5.4e-5f}, {180'010.0f, 5.4e-5f}, {180'000.0f, 1.08e-4f}, {120'000.0f, 1.08e-4f}};
    for (const auto& [centre, band] : cases) {
        AngleSide& a = side(0, {});
        a.startFrequency = centre;
        a.endFrequency = centre;
        build(0);
        const auto body = processor_.bathymetryMessage(0).subspan(16);
        EXPECT_FLOAT_EQ(test::readLe<float>(body, 44), band) << centre;
    }
}

TEST_F(MessageBytes, ASideWithoutSoundingsHasTheHeadOnly) {
    side(0, {});
    const auto r = build(0);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.bodySize, 80u);
    EXPECT_EQ(processor_.bathymetryMessage(0).size(), 96u);
}

TEST_F(MessageBytes, SoundingFieldsClampAndClassify) {
    side(0, {
                sounding(67.0f, 200.0, 1e9f, 0.49f, -3.0f),     // angle and amplitude beyond, ratio below 0
                sounding(67.0f, -200.0, 0.5f, 0.5f, 40.0f),     // amplitude below 1, ratio above 31
                sounding(60.0f, 10.0, 1.0f, 0.65f, 30.6f),      // before the first bin
                sounding(9000.0f, 10.0, 2.0f, 0.72f, 0.4f),     // beyond 65535 counts
                sounding(70.0f, 10.0, 2.0f, 0.77f, 1.0f),
                sounding(70.0f, 10.0, 2.0f, 0.8f, 1.0f),
                sounding(70.0f, 10.0, 2.0f, 0.85f, 1.0f),
                sounding(70.0f, 10.0, 2.0f, 0.92f, 1.0f),
                sounding(70.0f, 10.0, 2.0f, 0.64f, 1.0f),
                sounding(70.0f, 10.0, 2.0f, 0.0f, 1.0f),
            });
    processor_.side(0).sampleCount = 100;  // range scale 65536 / 100 clamped to 10 as well
    const auto r = build(0);
    // ASSERT stops the test here, because the checks below index up to s[9].
    ASSERT_EQ(r.count, 10);
    const auto& s = r.soundings;
    // 200 / 0.006 is about 33'333 counts, limited to 18'000, which stands for 108 degrees.
    EXPECT_EQ(s[0].angleCount, 18000);
    EXPECT_EQ(s[1].angleCount, -17999) << "-18000 + 0.5, truncated toward zero";
    // The amplitude 1e9 is limited to 65535 before the logarithm: 192.66 + 0.5 is cut to 193.
    EXPECT_EQ(s[0].amplitude, 193) << "40 log10(65535) + 0.5";
    EXPECT_EQ(s[1].amplitude, 0) << "amplitudes up to 1 read 0";
    EXPECT_EQ(s[2].amplitude, 0);
    // Quality 0.49 is class 0 and 0.5 is already class 1. The ratio -3 is raised to 0.
    EXPECT_EQ(s[0].quality, 0 * 32 + 0);
    EXPECT_EQ(s[1].quality, 1 * 32 + 31);
    // The ratio is rounded, not cut: 30.6 gives 31, and 0.4 in the next sounding gives 0.
    EXPECT_EQ(s[2].quality, 2 * 32 + 31);
    EXPECT_EQ(s[3].quality, 3 * 32 + 0);
    EXPECT_EQ(s[4].quality >> 5, 4);
    EXPECT_EQ(s[5].quality >> 5, 5);
    EXPECT_EQ(s[6].quality >> 5, 6);
    EXPECT_EQ(s[7].quality >> 5, 7);
    EXPECT_EQ(s[2].sampleIndex, 0) << "a centre before the first bin";
    // (9000 - 67) x 10 = 89'330 does not fit 16 bits and must not wrap.
    EXPECT_EQ(s[3].sampleIndex, 65535) << "clamped to the field";
    EXPECT_EQ(s[4].sampleIndex, 30);
    // Uncertainty: |(1 - sqrt(q)) x 1500 / (2 x 230 kHz x 0.00315 m)| against sin(255 / e),
    // e = 0.25 x 50 x 180 / π counts per radian.
    EXPECT_EQ(s[7].uncertainty, 30);
    // Quality 0.64 has the root 0.8, so the sine is 0.2 x 1500 / 1449 = 0.207. Its arcsine 0.2086
    // times e = 716.2 gives 149.4, cut to 149.
    EXPECT_EQ(s[8].uncertainty, 149);
    EXPECT_EQ(s[9].uncertainty, 255) << "beyond the cap";
}

// In both cases the result is an empty span, not a message with a count of 0.
TEST_F(MessageBytes, NothingWithoutASourceMessageOrForAnotherSide) {
    side(0, {sounding(70.0f, 10.0, 2.0f, 0.9f, 1.0f)});
    processor_.beginPing(params_);
    processor_.buildBathymetryMessage(0, nullptr);
    EXPECT_TRUE(processor_.bathymetryMessage(0).empty());
    // The source message is valid here, so the side number alone leaves the message empty.
    processor_.buildBathymetryMessage(2, firstPort_.get());
    EXPECT_TRUE(processor_.bathymetryMessage(2).empty());
}

}  // namespace
}  // namespace qv::engine
