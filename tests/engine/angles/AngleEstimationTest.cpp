// The two estimators on hand-made element pings: noise-free plane waves at known angles,
// phase steps beyond what the array can see, the side validation and the edge cases of the
// set-up, the windows and the conversion.

#include "engine/angles/AngleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <string>

#include "engine/core/ChannelRecords.h"
#include "engine/dsp/DSPLibLapack.h"
#include "tests/engine/angles/ElementSide.h"

namespace qv::engine {
namespace {

using test::buildSide;
using test::SideSpec;
using test::slotsOf;

constexpr double kPiD = 3.14159265358979323846;
constexpr double kDeg = kPiD / 180.0;
constexpr double kInstall = 30.0;  // degrees
// 2π x 230 kHz / 1500 m/s x 0.00315 m
const double kKd = 2.0 * kPiD * 230000.0 / 1500.0 * 0.00315;

// A random-looking phase per sample, the same on every element (speckle).
double speckle(int j) { return std::fmod(j * 2.399963229728653, 2.0 * kPiD); }

// A plane wave: element e lags element 0 by e x step radians in phase.
test::SampleFunction planeWave(double step, double amplitude = 20000.0) {
    return [=](int e, int j) { return std::polar(amplitude, speckle(j) + e * step); };
}

// The phase step of an echo from world angle theta (from the downward vertical, outward) on
// an array installed 30 degrees down, without roll.
double stepFor(double thetaDegrees) { return kKd * std::cos((thetaDegrees + kInstall) * kDeg); }

ProcessingParameterBlock baseParameters(int processing, int levels) {
    ProcessingParameterBlock p = channelStateDefaults();
    p.Processing = static_cast<uint16_t>(processing);
    p.SNRImprovementLevels = levels;
    p.PortArrayElements = 16;
    p.StbdArrayElements = 16;
    return p;
}

// Every bin nearer than the (clamped) altitude: the steering looks at nadir and no window
// correction applies, so the estimate is the plane wave's own angle.
SideSpec nearField() {
    SideSpec spec;
    spec.altitude = 100.0f;  // clamped to 0.95 of the 7.5 m trace
    return spec;
}

ProcessingParameterBlock nearFieldParameters(int processing, int levels) {
    ProcessingParameterBlock p = baseParameters(processing, levels);
    p.maxProcessRange = 7.0f;
    p.CovarianceMinRegionSize = 0.05f;  // 7-sample windows
    p.DecimationFactor = 3;             // every third bin is plenty for a plane wave
    return p;
}

struct Ping {
    std::vector<SonarMessagePtr> port;
    std::vector<SonarMessagePtr> starboard;
};

uint32_t run(AngleProcessor& processor, const Ping& ping, const ProcessingParameterBlock& p) {
    const auto port = slotsOf(ping.port);
    const auto starboard = slotsOf(ping.starboard);
    return processor.findAngles(ElementPing{p, port, starboard});
}

struct MethodCase {
    int processing;
    int levels;
};

std::string caseName(const ::testing::TestParamInfo<MethodCase>& info) {
    return std::string(info.param.processing == 2 ? "Faster" : "Eigen") + "T" + std::to_string(info.param.levels);
}

class Estimators : public ::testing::TestWithParam<MethodCase> {
protected:
    AngleProcessor processor{std::make_unique<DSPLibLapack>(), nullptr};
};

TEST_P(Estimators, NoiseFreePlaneWavesComeBackAtTheirAngle) {
    const auto [processing, levels] = GetParam();
    const ProcessingParameterBlock p = nearFieldParameters(processing, levels);
    for (double theta : {-20.0, 10.0, 45.0, 75.0, 100.0}) {
        Ping ping{buildSide(nearField(), planeWave(stepFor(theta))), buildSide(nearField(), planeWave(stepFor(theta)))};
        const uint32_t flags = run(processor, ping, p);
        EXPECT_EQ(flags & 3u, 3u) << theta;
        for (int s = 0; s < 2; ++s) {
            const auto soundings = processor.soundings(s);
            ASSERT_GT(soundings.size(), 280u) << "side " << s << " at " << theta;
            for (const Sounding& sounding : soundings) {
                ASSERT_NEAR(sounding.angle / kDeg, theta, 0.01) << "side " << s << " range " << sounding.range;
                ASSERT_GT(sounding.quality, 0.99f);
            }
        }
    }
}

// A phase step beyond kd, of either sign, cannot come from any direction: quality 0 and the
// array angle +90 degrees; the eigenvector method also zeroes amplitude and ratio.
TEST_P(Estimators, APhaseStepBeyondKdGivesQualityZeroAtNinetyDegrees) {
    const auto [processing, levels] = GetParam();
    const ProcessingParameterBlock p = nearFieldParameters(processing, levels);
    for (double step : {3.1, -3.1}) {
        ASSERT_GT(std::fabs(step), kKd);
        Ping ping{buildSide(nearField(), planeWave(step)), buildSide(nearField(), planeWave(step))};
        run(processor, ping, p);
        const auto soundings = processor.soundings(0);
        ASSERT_FALSE(soundings.empty());
        for (const Sounding& sounding : soundings) {
            ASSERT_NEAR(sounding.angle / kDeg, 90.0 - kInstall + 90.0, 1e-3) << step;
            ASSERT_EQ(sounding.quality, 0.0f);
            if (processing == 2) {
                ASSERT_EQ(sounding.ratio, 20.0f);
                ASSERT_EQ(sounding.power, 0.0f);
                ASSERT_GT(sounding.amplitude, 0.0f);
            } else {
                ASSERT_EQ(sounding.amplitude, 0.0f);
                ASSERT_EQ(sounding.ratio, 0.0f);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MethodsAndLevels, Estimators,
                         ::testing::Values(MethodCase{1, 1}, MethodCase{1, 3}, MethodCase{1, 5}, MethodCase{2, 1},
                                           MethodCase{2, 3}, MethodCase{2, 5}),
                         caseName);

TEST(AngleEstimation, FasterMethodMarksEverySoundingWithRatio20AndNoPower) {
    AngleProcessor processor(nullptr, nullptr);  // the faster method needs no eigen solver
    Ping ping{buildSide(nearField(), planeWave(stepFor(40.0))), buildSide(nearField(), planeWave(stepFor(40.0)))};
    run(processor, ping, nearFieldParameters(2, 3));
    ASSERT_FALSE(processor.soundings(1).empty());
    for (const Sounding& s : processor.soundings(1)) {
        EXPECT_EQ(s.ratio, 20.0f);
        EXPECT_EQ(s.power, 0.0f);
    }
    // Without its solver the eigenvector method has nothing to estimate with.
    run(processor, ping, nearFieldParameters(1, 3));
    EXPECT_TRUE(processor.soundings(0).empty());
}

// Only 3 and 5 sub-arrays have a combination rule: every other value runs unsmoothed.
TEST(AngleEstimation, SmoothingLevelsOtherThanThreeAndFiveWorkAsOne) {
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    Ping ping{buildSide(nearField(), planeWave(stepFor(30.0))), buildSide(nearField(), planeWave(stepFor(30.0)))};
    const std::pair<int, int> cases[] = {{1, 16}, {2, 16}, {3, 14}, {4, 16}, {5, 12}, {0, 16}, {7, 16}, {-3, 16}};
    for (const auto& [levels, order] : cases) {
        run(processor, ping, nearFieldParameters(1, levels));
        EXPECT_EQ(processor.matrixOrder(), order) << "SNRImprovementLevels " << levels;
        EXPECT_EQ(processor.smoothingLevels(), order == 16 ? 1 : levels);
        EXPECT_FALSE(processor.soundings(0).empty()) << levels;
    }
}

// Each failure leaves its code and skips only its side.
TEST(AngleEstimation, SideValidationCodes) {
    struct Case {
        const char* what;
        int code;
        std::function<void(std::vector<SonarMessagePtr>&)> spoil;
        int count = 16;
    };
    auto header = [](std::vector<SonarMessagePtr>& side, int e) -> SonarDataHeader& {
        return *sonarDataHeader(*side[static_cast<size_t>(e)]);
    };
    const Case cases[] = {
        {"7 elements", SideBadElementCount, [](auto&) {}, 7},
        {"17 elements", SideBadElementCount, [](auto&) {}, 17},
        {"missing element", SideMissingElement, [](auto& s) { s[4].reset(); }},
        {"bad marker", SideBadMarker, [](auto& s) { s[2]->header.marker = 0x1602; }},
        {"not a data message", SideNotSonarData, [](auto& s) { s[0]->header.type = 81; }},
        {"body too short", SideBadBodySize, [](auto& s) { s[3]->setBodySize(200); }},
        {"body sizes differ", SideBadBodySize, [](auto& s) { s[5]->setBodySize(s[5]->bodySize() - 4); }},
        {"first body below 248", SideBadBodySize, [](auto& s) { for (auto& m : s) m->setBodySize(244); }},
        {"ping numbers differ", SidePingNumberDiffers, [&](auto& s) { header(s, 9).pingNumber += 1; }},
        {"subsystems differ", SideSubsystemDiffers, [](auto& s) { s[6]->header.subsystem = 41; }},
        {"group ids differ", SideSubsystemDiffers, [&](auto& s) { header(s, 15).groupId = 9; }},
        {"frequencies differ", SideFrequencyDiffers, [&](auto& s) { header(s, 1).setFullEndFrequency(24100); }},
        {"no sample interval", SideBadSampleInterval, [&](auto& s) { header(s, 0).sampleInterval = 0; }},
        {"intervals differ", SideBadSampleInterval, [&](auto& s) { header(s, 8).sampleInterval = 10'001; }},
        {"first element's format", SideBadSampleFormat, [&](auto& s) { header(s, 0).dataFormat = 2; }},
        {"another element's format", SideBadSampleFormat, [&](auto& s) { header(s, 12).dataFormat = 0x0101; }},
    };
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    const ProcessingParameterBlock p = nearFieldParameters(1, 3);
    for (const Case& c : cases) {
        Ping ping{buildSide(nearField(), planeWave(1.0)), buildSide(nearField(), planeWave(1.0))};
        c.spoil(ping.starboard);
        if (c.count == 17) {
            ping.starboard.push_back(std::move(buildSide(nearField(), planeWave(1.0))[0]));
        } else if (c.count < 16) {
            ping.starboard.resize(static_cast<size_t>(c.count));
        }
        const uint32_t flags = run(processor, ping, p);
        EXPECT_EQ(processor.side(1).validation, c.code) << c.what;
        EXPECT_FALSE(processor.sidePassed(1)) << c.what;
        EXPECT_TRUE(processor.bathymetryMessage(1).empty()) << c.what;
        EXPECT_EQ(flags & 3u, 1u) << c.what << ": the port side is still processed";
        EXPECT_TRUE(processor.sidePassed(0));
    }
}

TEST(AngleEstimation, TheAltitudeIsClampedToTheTrace) {
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    Ping ping{buildSide(nearField(), planeWave(1.0)), buildSide(nearField(), planeWave(1.0))};
    run(processor, ping, nearFieldParameters(1, 3));
    // 1000 samples of 10 us at 1500 m/s: 7.5 m of slant range.
    EXPECT_NEAR(processor.side(0).altitude, 0.95 * 7.5, 1e-4);
}

// With AveragingStartAngle 0 the range is the amplitude-weighted centre of the window: a
// trace that is silent but for one sample gives that sample to every window holding it.
// Otherwise the range is the bin itself.
TEST(AngleEstimation, RangeIsTheWeightedCentreWithoutAveragingStartAngle) {
    constexpr int kEcho = 500;
    auto oneEcho = [](int e, int j) {
        return j == kEcho ? std::polar(20000.0, e * stepFor(50.0)) : std::complex<double>(0.0, 0.0);
    };
    SideSpec spec;
    spec.altitude = 1.0f;
    const Ping ping{buildSide(spec, oneEcho), buildSide(spec, oneEcho)};
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    ProcessingParameterBlock p = baseParameters(1, 3);
    p.AveragingStartAngle = 0.0f;  // windows of about 13 samples at these angles
    run(processor, ping, p);
    int holding = 0;
    for (const Sounding& s : processor.soundings(0)) {
        if (s.range != 0.0f) {  // a silent window has no centre
            EXPECT_NEAR(s.range, kEcho, 1e-3);
            ++holding;
        }
    }
    EXPECT_GE(holding, 10);

    p.AveragingStartAngle = 20.0f;
    run(processor, ping, p);
    const auto soundings = processor.soundings(0);
    ASSERT_GT(soundings.size(), 100u);
    for (size_t i = 1; i < soundings.size(); ++i) {
        EXPECT_NEAR(soundings[i].range - soundings[i - 1].range, 1.0f, 1e-3) << "one sounding per bin";
    }
}

// Windows that grow with the angle stop fitting near the end of the trace: those bins are
// skipped (AddressSanitizer would see a read past the element bodies otherwise).
TEST(AngleEstimation, WindowsPastTheTraceAreSkipped) {
    SideSpec spec;
    spec.altitude = 2.0f;
    const Ping ping{buildSide(spec, planeWave(1.0)), buildSide(spec, planeWave(1.0))};
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    ProcessingParameterBlock p = baseParameters(1, 3);
    p.maxProcessRange = 100.0f;      // bins up to N - 40 = 960
    p.MaxCrossTrackAverage = 1.0f;   // windows of 80 samples and more at the far end
    run(processor, ping, p);
    const auto soundings = processor.soundings(0);
    ASSERT_FALSE(soundings.empty());
    float furthest = 0.0f;
    for (const Sounding& s : soundings) {
        furthest = std::max(furthest, s.range);
    }
    // Near bin 955 the window is ceil(133.3 x 1 m x sin²(acos(2 / 7.17) - 20°)) = 87 samples:
    // bin 955 reads samples 912..998, bin 956 would need sample 1000 of 1000.
    EXPECT_EQ(furthest, 955.0f);
}

// A roll beyond ±179 degrees is taken as none when range and angle move to the reference
// point; with a horizontal offset any other roll changes the result.
TEST(AngleEstimation, RollBeyond179DegreesIsTakenAsNone) {
    auto soundingsWithRoll = [](double roll) {
        SideSpec spec = nearField();
        spec.rollDegrees = roll;
        const Ping ping{buildSide(spec, planeWave(stepFor(40.0))), buildSide(spec, planeWave(stepFor(40.0)))};
        AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
        ProcessingParameterBlock p = nearFieldParameters(1, 1);  // no steering: the roll only moves the result
        p.PortHorizontalOffset = 1.0f;
        run(processor, ping, p);
        const auto s = processor.soundings(0);
        return std::vector<Sounding>(s.begin(), s.end());
    };
    const auto level = soundingsWithRoll(0.0);
    for (double roll : {179.5, -179.5, 170.0}) {
        const auto rolled = soundingsWithRoll(roll);
        ASSERT_EQ(rolled.size(), level.size());
        bool same = true;
        for (size_t i = 0; i < level.size(); ++i) {
            same = same && std::fabs(rolled[i].angle - level[i].angle) < 1e-6f &&
                   std::fabs(rolled[i].range - level[i].range) < 1e-3f;
        }
        EXPECT_EQ(same, std::fabs(roll) > 179.0) << roll;
    }
}

// Near nadir with windows of one or two samples the altitude in samples can lie between a
// window's ends (an acos argument above 1), and an element spacing of 0 leaves no phase
// factor (the side is refused): no sounding may come out with a range or angle that is not
// finite.
TEST(AngleEstimation, NoSoundingIsNotFinite) {
    SideSpec spec;
    spec.altitude = 2.0037f;  // 267.16 samples: between the ends of the window of bin 267
    auto echo = [](int e, int j) { return std::polar(20000.0, speckle(j) + e * stepFor(j < 267 ? 0.0 : 20.0)); };
    const Ping ping{buildSide(spec, echo), buildSide(spec, echo)};
    for (int processing : {1, 2}) {
        AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
        ProcessingParameterBlock p = baseParameters(processing, 3);
        p.AveragingStartAngle = 0.0f;
        p.CovarianceMinRegionSize = 0.0f;
        p.MaxCrossTrackAverage = 0.01f;  // windows of 1 to 2 samples
        run(processor, ping, p);
        bool sawBin267 = false;
        for (int s = 0; s < 2; ++s) {
            for (const Sounding& sounding : processor.soundings(s)) {
                ASSERT_TRUE(std::isfinite(sounding.range) && std::isfinite(sounding.angle)) << sounding.range;
                sawBin267 = sawBin267 || std::fabs(sounding.range - 267.0f) < 0.5f;
            }
        }
        EXPECT_TRUE(sawBin267) << processing;

        p.PortElementSpacing = 0.0f;
        run(processor, ping, p);
        EXPECT_EQ(processor.side(0).validation, SideBandNotTheArrays) << "no phase factor, no angle";
        EXPECT_FALSE(processor.sidePassed(0));
        EXPECT_FALSE(processor.soundings(1).empty());
    }
}

TEST(AngleEstimation, PingsOfOneGeometryKeepTheirWorkspace) {
    auto dsp = std::make_unique<DSPLibLapack>();
    const DSPLibLapack& solver = *dsp;
    AngleProcessor processor(std::move(dsp), nullptr);
    const Ping ping{buildSide(nearField(), planeWave(1.0)), buildSide(nearField(), planeWave(1.0))};
    run(processor, ping, nearFieldParameters(1, 3));
    const int64_t allocations = solver.workspaceAllocations();
    for (int i = 0; i < 3; ++i) {
        run(processor, ping, nearFieldParameters(1, 3));
    }
    EXPECT_EQ(solver.workspaceAllocations(), allocations);
}

}  // namespace
}  // namespace qv::engine
