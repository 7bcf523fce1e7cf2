// The angle estimation on the synthetic generator's seafloors: flat, sloping, rolled and
// offset, both methods, every smoothing level, 16 and 8 elements a side, both mounting
// directions, with and without noise. Each sounding is compared with the generator's truth.

#include "engine/angles/AngleProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ChannelRecords.h"
#include "engine/dsp/DSPLibLapack.h"
#include "tests/engine/angles/ScenePing.h"

namespace qv::engine {
namespace {

using standin::ElementPingGenerator;
using standin::ElementSceneSettings;

// 20 us samples (66.7 to the metre), 5,400 of them: 81 m, past 75 degrees at 20 m.
ElementSceneSettings flatSeafloor() {
    ElementSceneSettings s;
    s.altitude = 20.0;
    s.sampleIntervalNs = 10'000;
    s.samples = 10800;
    for (auto& side : s.sides) {
        side.horizontalOffset = 0.0;
    }
    return s;
}

ProcessingParameterBlock parametersFor(const ElementSceneSettings& s, int processing, int levels) {
    ProcessingParameterBlock p = channelStateDefaults();
    p.Processing = static_cast<uint16_t>(processing);
    p.SNRImprovementLevels = levels;
    p.PortArrayElements = static_cast<uint8_t>(s.sides[0].elements);
    p.StbdArrayElements = static_cast<uint8_t>(s.sides[1].elements);
    p.PortMountingDirection = static_cast<uint8_t>(s.sides[0].mountingDirection);
    p.StbdMountingDirection = static_cast<uint8_t>(s.sides[1].mountingDirection);
    p.PortHorizontalOffset = static_cast<float>(s.sides[0].horizontalOffset);
    p.StbdHorizontalOffset = static_cast<float>(s.sides[1].horizontalOffset);
    p.MinProcessingRange = 19.5f;  // from just before nadir
    p.maxProcessRange = 100.0f;
    p.DecimationFactor = 10;       // every tenth bin keeps the test quick
    return p;
}

struct Errors {
    std::vector<double> across;  // |error| / tolerance
    std::vector<double> height;
    int soundings[2] = {0, 0};
    int invalid = 0;
};

// Errors of every sounding between 10 and `widest` degrees, both sides.
Errors estimate(const ElementSceneSettings& s, int processing, int levels, double widest = 75.0) {
    const ElementPingGenerator generator(s);
    const test::ScenePing ping(generator, 3);
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    const ProcessingParameterBlock p = parametersFor(s, processing, levels);
    processor.findAngles(ElementPing{p, ping.slots[0], ping.slots[1]});
    Errors errors;
    for (int side = 0; side < 2; ++side) {
        const double sp = processor.side(side).samplesPerMetre;
        for (const Sounding& sounding : processor.soundings(side)) {
            const test::SoundingError e =
                test::soundingError(generator, side, sounding, sp, s.sides[size_t(side)].horizontalOffset);
            if (e.worldAngle < 10.0 || e.worldAngle > widest) {
                continue;
            }
            ++errors.soundings[side];
            if (e.fromArray <= s.altitude + 0.05) {
                continue;  // before the first return: nothing to compare with
            }
            if (!e.valid) {
                ++errors.invalid;
                continue;
            }
            errors.across.push_back(std::fabs(e.across) / test::tolerance(e.slant));
            errors.height.push_back(std::fabs(e.height) / test::tolerance(e.slant));
        }
    }
    return errors;
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0.0;
    }
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

// Every sounding within the tolerance, and enough of them on each side.
void expectAllWithin(const Errors& e, const std::string& what) {
    EXPECT_GT(e.soundings[0], 150) << what;
    EXPECT_GT(e.soundings[1], 150) << what;
    EXPECT_EQ(e.invalid, 0) << what;
    EXPECT_LE(quantile(e.across, 1.0), 1.0) << what << ": across-track";
    EXPECT_LE(quantile(e.height, 1.0), 1.0) << what << ": height";
}

struct Layout {
    int port, starboard;
};

class FlatSeafloor : public ::testing::TestWithParam<Layout> {};

TEST_P(FlatSeafloor, EverySoundingFrom10To75DegreesMatchesTheTruth) {
    const Layout layout = GetParam();
    for (int direction : {0, 1}) {
        ElementSceneSettings s = flatSeafloor();
        s.sides[0].elements = layout.port;
        s.sides[1].elements = layout.starboard;
        s.sides[0].mountingDirection = direction;
        s.sides[1].mountingDirection = direction;
        for (int processing : {1, 2}) {
            for (int levels : {1, 3, 5}) {
                expectAllWithin(estimate(s, processing, levels),
                                std::to_string(layout.port) + "+" + std::to_string(layout.starboard) + " direction " +
                                    std::to_string(direction) + (processing == 2 ? " faster" : " eigen") + " t=" +
                                    std::to_string(levels));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ElementsASide, FlatSeafloor, ::testing::Values(Layout{16, 16}, Layout{8, 8}, Layout{16, 8}),
                         [](const auto& info) {
                             return std::to_string(info.param.port) + "x" + std::to_string(info.param.starboard);
                         });

// 20 dB against the nadir echo: the echo falls with range, to about 2 dB per element at 75
// degrees. There the faster method without smoothing averages phase differences that wrap
// around ±π and its mean is pulled towards broadside; it keeps the tolerance to 60 degrees.
// The engine takes the wavelength from the band the element messages report. A band that
// cannot be the array's (its 3.15 mm spacing is about half a wavelength at 230 kHz) is refused
// with its side rather than turned into a seabed that is not there; the array's own band is
// taken at any sound speed the engine accepts.
TEST(Scenes, ABandThatCannotBeTheArraysIsRefusedWithItsSide) {
    struct Case {
        const char* what;
        uint32_t startTensOfHz, endTensOfHz;
        double soundSpeed;
        bool taken;
    };
    const Case cases[] = {
        {"the low side-scan's band", 9'500, 10'500, 1500.0, false},
        {"no band", 0, 0, 1500.0, false},
        {"a 540 kHz band", 53'000, 55'000, 1500.0, false},
        {"a 120 kHz band", 11'000, 13'000, 1500.0, false},
        {"its own band", 23'000, 23'000, 1500.0, true},
        {"its own band, 1400 m/s", 23'000, 23'000, 1400.0, true},
        {"its own band, 1700 m/s", 23'000, 23'000, 1700.0, true},
        {"a chirp around its own band", 21'000, 25'000, 1500.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementSceneSettings s = flatSeafloor();
        s.soundSpeed = c.soundSpeed;
        const ElementPingGenerator generator(s);
        test::ScenePing ping(generator, 3);
        for (auto& m : ping.messages) {
            sonarDataHeader(*m)->setFullStartFrequency(c.startTensOfHz);
            sonarDataHeader(*m)->setFullEndFrequency(c.endTensOfHz);
        }
        AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
        const ProcessingParameterBlock p = parametersFor(s, 1, 3);
        const uint32_t flags = processor.findAngles(ElementPing{p, ping.slots[0], ping.slots[1]});
        EXPECT_EQ((flags & AngleFinder::kBandNotTheArrays) == 0, c.taken);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(processor.sidePassed(side), c.taken) << side;
            EXPECT_EQ(processor.side(side).validation, c.taken ? SideValid : SideBandNotTheArrays) << side;
            EXPECT_EQ(processor.bathymetryMessage(side).empty(), !c.taken) << side;
        }
    }
}

TEST(Scenes, WithNoiseTheMedianAnd90thPercentileStayWithinTheTolerance) {
    ElementSceneSettings s = flatSeafloor();
    s.snrDb = 20.0;
    for (int processing : {1, 2}) {
        for (int levels : {1, 3, 5}) {
            const double widest = processing == 2 && levels == 1 ? 60.0 : 75.0;
            const Errors e = estimate(s, processing, levels, widest);
            const std::string what = (processing == 2 ? "faster t=" : "eigen t=") + std::to_string(levels);
            EXPECT_GT(e.across.size(), 300u) << what;
            EXPECT_LE(quantile(e.across, 0.5), 1.0) << what;
            EXPECT_LE(quantile(e.height, 0.5), 1.0) << what;
            EXPECT_LE(quantile(e.across, 0.9), 1.0) << what;
            EXPECT_LE(quantile(e.height, 0.9), 1.0) << what;
        }
    }
}

TEST(Scenes, ASeafloorSloping5DegreesComesBackAsThatPlane) {
    ElementSceneSettings s = flatSeafloor();
    s.acrossSlope = std::tan(5.0 * 3.14159265358979323846 / 180.0);
    for (int processing : {1, 2}) {
        expectAllWithin(estimate(s, processing, 3), processing == 2 ? "faster" : "eigen");
    }
}

TEST(Scenes, FiveDegreesOfRollStillGiveTheFlatSeafloor) {
    for (double roll : {5.0, -5.0}) {
        ElementSceneSettings s = flatSeafloor();
        s.roll = roll;
        for (int processing : {1, 2}) {
            expectAllWithin(estimate(s, processing, 3), "roll " + std::to_string(roll));
        }
    }
}

TEST(Scenes, AHorizontalOffsetShiftsAcrossTrackByTheOffset) {
    ElementSceneSettings s = flatSeafloor();
    for (auto& side : s.sides) {
        side.horizontalOffset = 0.5;
    }
    expectAllWithin(estimate(s, 1, 3), "offset 0.5 m");
    // The same ping worked with and without the offset: every sounding moves outward by it,
    // at the same height.
    const ElementPingGenerator generator(s);
    const test::ScenePing ping(generator, 3);
    auto positions = [&](float offset) {
        AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
        ProcessingParameterBlock p = parametersFor(s, 1, 3);
        p.PortHorizontalOffset = offset;
        p.StbdHorizontalOffset = offset;
        processor.findAngles(ElementPing{p, ping.slots[0], ping.slots[1]});
        std::vector<std::pair<double, double>> out;  // across, height
        const double sp = processor.side(1).samplesPerMetre;
        for (const Sounding& sounding : processor.soundings(1)) {
            const double r = sounding.range / sp;
            out.emplace_back(r * std::sin(sounding.angle), -r * std::cos(sounding.angle));
        }
        return out;
    };
    const auto with = positions(0.5f);
    const auto without = positions(0.0f);
    ASSERT_EQ(with.size(), without.size());
    ASSERT_GT(with.size(), 500u);
    for (size_t i = 0; i < with.size(); ++i) {
        ASSERT_NEAR(with[i].first - without[i].first, 0.5, 1e-3) << i;
        ASSERT_NEAR(with[i].second, without[i].second, 1e-3) << i;
    }
}

}  // namespace
}  // namespace qv::engine
