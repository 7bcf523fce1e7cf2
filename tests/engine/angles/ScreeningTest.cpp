// Sounding screening over hand-made soundings: each flag by its own test, the limits, the
// automatic threshold, the shadow filter, the spike filter and the output list.

#include "engine/angles/AngleProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/ChannelRecords.h"

namespace qv::engine {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr float kSp = 100.0f;  // samples per metre of slant range

Sounding at(double across, double depth) {
    Sounding s;
    const double r = std::hypot(across, depth);
    s.range = static_cast<float>(r * kSp);
    s.angle = static_cast<float>(std::atan2(across, depth));
    s.amplitude = 1000.0f;
    s.quality = 0.95f;
    s.ratio = 20.0f;
    s.power = 100.0f;
    return s;
}

class Screening : public ::testing::Test {
protected:
    Screening() {
        params_ = channelStateDefaults();
        params_.Processing = 1;
        params_.IntensityFilterFactor = 1.0f;
    }

    // A flat bottom 20 m down from 12 m to 40 m across track, every sounding good.
    std::vector<Sounding> flatBottom() const {
        std::vector<Sounding> list;
        for (double across = 12.0; across <= 40.0; across += 0.5) {
            list.push_back(at(across, 20.0));
        }
        return list;
    }

    void load(std::vector<Sounding> list, int s = 0) {
        AngleSide& side = processor_.side(s);
        side.samplesPerMetre = kSp;
        side.altitude = 20.0f;
        side.altitudeValid = 1;
        side.roll = 0.0f;
        for (size_t i = 0; i < list.size(); ++i) {
            list[i].index = static_cast<int32_t>(i);
        }
        side.soundings = list;
        side.soundingCount = static_cast<int32_t>(list.size());
    }

    // Flags of every sounding after the screening of side 0.
    std::vector<uint32_t> screen(std::vector<Sounding> list) {
        load(std::move(list));
        processor_.beginPing(params_);
        processor_.screenSide(0);
        std::vector<uint32_t> flags;
        for (const Sounding& s : processor_.soundings(0)) {
            flags.push_back(s.flags);
        }
        return flags;
    }

    // The flags of the kept sounding `index` (its spike result) or of the sounding itself.
    uint32_t flagsOf(size_t index) const {
        for (const Sounding& s : processor_.outputSoundings(0)) {
            if (s.index == static_cast<int32_t>(index)) {
                return s.flags;
            }
        }
        return processor_.soundings(0)[index].flags;
    }

    ProcessingParameterBlock params_;
    AngleProcessor processor_{nullptr, nullptr};
};

TEST_F(Screening, EachFlagComesFromItsOwnTest) {
    struct Case {
        const char* what;
        uint32_t flag;
        std::function<void(Sounding&, ProcessingParameterBlock&)> spoil;
    };
    const Case cases[] = {
        {"a 3 m spike", FlagSpike, [](Sounding& s, auto&) { s = at(25.0, 23.0); }},
        {"inside the water column", FlagWaterColumn, [](Sounding& s, auto&) { s = at(9.0, 10.0); }},
        {"below the amplitude threshold", FlagShadow, [](Sounding& s, auto&) { s.amplitude = 100.0f; }},
        {"quality too low", FlagQuality, [](Sounding& s, auto&) { s.quality = 0.5f; }},
        {"eigenvalue ratio too low", FlagRatio, [](Sounding& s, auto&) { s.ratio = 5.0f; }},
        {"beyond the maximum angle", FlagAngle,
         [](Sounding& s, ProcessingParameterBlock& p) {
             p.MaxOutputAngle = 60.0f;
             s = at(20.0 * std::tan(61.0 * kDeg), 20.0);
         }},
        {"below the depth limits", FlagDepth, [](Sounding& s, auto&) { s = at(30.0, 55.0); }},
    };
    for (const Case& c : cases) {
        params_ = channelStateDefaults();
        params_.Processing = 1;
        auto list = flatBottom();
        // Soundings up to 40 m across stay inside 60 degrees: only the spoiled one is beyond.
        list.resize(std::min<size_t>(list.size(), 40));
        const size_t victim = 20;
        c.spoil(list[victim], params_);
        screen(list);
        for (size_t i = 0; i < list.size(); ++i) {
            if (i == victim) {
                EXPECT_EQ(flagsOf(i), c.flag) << c.what;
            } else {
                EXPECT_EQ(flagsOf(i), 0u) << c.what << ", sounding " << i;
            }
        }
    }
}

// Near nadir the eigenvector method also wants enough power; the faster method has none.
TEST_F(Screening, NearNadirPowerTestOnlyInTheEigenvectorMethod) {
    auto list = flatBottom();
    for (double across : {0.7, 1.4, 2.1, 2.8}) {
        list.push_back(at(across, 20.0));
    }
    list.push_back(at(1.75, 20.0));
    list.back().power = 1.0f;  // far below the mean near nadir
    params_.Processing = 1;
    const auto eigen = screen(list);
    EXPECT_EQ(eigen.back(), static_cast<uint32_t>(FlagQuality));
    params_.Processing = 2;
    const auto faster = screen(list);
    EXPECT_EQ(faster.back(), 0u);
}

// Limits: a minimum depth not below the maximum gives -5 and 50 m.
TEST_F(Screening, DepthLimitsClampAndFallBack) {
    struct Case {
        float minAltitude, maxAltitude, depth;
        bool flagged;
    };
    const Case cases[] = {
        {-5.0f, 50.0f, 49.0f, false}, {-5.0f, 50.0f, 51.0f, true},   {10.0f, 50.0f, 9.0f, true},
        {30.0f, 20.0f, 45.0f, false}, {30.0f, 20.0f, 55.0f, true},   {30.0f, 20.0f, -4.0f, false},
        {30.0f, 20.0f, -6.0f, true},  {-30.0f, 900.0f, 499.0f, false}, {-30.0f, 900.0f, -9.0f, false},
        {-30.0f, 900.0f, -11.0f, true}, {-30.0f, 900.0f, 501.0f, true},
    };
    for (const Case& c : cases) {
        params_.MinAltitude = c.minAltitude;
        params_.MaxAltitude = c.maxAltitude;
        auto list = flatBottom();
        list[3] = at(std::fabs(c.depth), c.depth);
        screen(list);
        EXPECT_EQ((processor_.soundings(0)[3].flags & FlagDepth) != 0, c.flagged)
            << c.minAltitude << ".." << c.maxAltitude << " at " << c.depth;
    }
}

TEST_F(Screening, FlaggedSoundingsReachTheOutputUnlessBeyondTheAngleOrDepth) {
    auto list = flatBottom();
    list.resize(40);               // inside 60 degrees
    list[2].quality = 0.1f;        // 8
    list[4].ratio = 1.0f;          // 16
    list[6].amplitude = 1.0f;      // 4
    list[8] = at(30.0, 70.0);      // 64
    params_.MaxOutputAngle = 60.0f;
    list.push_back(at(20.0 * std::tan(70.0 * kDeg), 20.0));  // 32
    screen(list);
    std::vector<int32_t> indices;
    for (const Sounding& s : processor_.outputSoundings(0)) {
        indices.push_back(s.index);
    }
    ASSERT_EQ(indices.size(), list.size() - 2);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 8), 0);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), static_cast<int32_t>(list.size() - 1)), 0);
    EXPECT_EQ(flagsOf(2), static_cast<uint32_t>(FlagQuality));
    EXPECT_EQ(flagsOf(4), static_cast<uint32_t>(FlagRatio));
    EXPECT_EQ(flagsOf(6), static_cast<uint32_t>(FlagShadow));
}

// When every sounding passes, the last one gives up its place in the spike test and reaches
// the output untested.
TEST_F(Screening, ASideWhoseSoundingsAllPassLosesTheLastFromTheSpikeTest) {
    const auto list = flatBottom();
    screen(list);
    const auto out = processor_.outputSoundings(0);
    ASSERT_EQ(out.size(), list.size());
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        EXPECT_EQ(out[i].spikePassed, 1) << i;
    }
    EXPECT_EQ(out.back().spikePassed, 0);
    EXPECT_EQ(out.back().flags, 0u);
}

// Four kept heights in one window: the median is the mean of the two middle ones (-22 m),
// so -21 and -23 pass the 2 m limit and -19.5 and -24.5 do not (either middle height alone
// would pass one of them).
TEST_F(Screening, AnEvenWindowTakesTheMeanOfItsTwoMiddleHeights) {
    std::vector<Sounding> list = {at(10.0, 19.5), at(11.0, 21.0), at(12.0, 23.0), at(13.0, 24.5), at(14.0, 22.0)};
    list.back().quality = 0.1f;  // not kept, so the four are not all-passing
    screen(list);
    EXPECT_EQ(flagsOf(0), static_cast<uint32_t>(FlagSpike));
    EXPECT_EQ(flagsOf(1), 0u);
    EXPECT_EQ(flagsOf(2), 0u);
    EXPECT_EQ(flagsOf(3), static_cast<uint32_t>(FlagSpike));
}

// The amplitude threshold from the levels of the bottom and the water column.
TEST_F(Screening, AutomaticThresholdKeepsLevelsAndPicksItsDivisor) {
    auto ping = [this](int bottomValues, float bottom, int waterValues, float water) {
        std::vector<Sounding> list;
        for (int i = 0; i < bottomValues; ++i) {
            list.push_back(at(1.0 + 0.5 * i, 20.0));  // beyond the altitude, inside 33 degrees
            list.back().amplitude = bottom;
        }
        for (int i = 0; i < waterValues; ++i) {
            list.push_back(at(1.0, 10.0));  // 10 m of slant range, above the bottom
            list.back().amplitude = water;
        }
        load(list, 0);
        processor_.side(1).soundingCount = 0;
        processor_.beginPing(params_);
        return processor_.automaticThreshold();
    };
    // No levels yet: the sensitivity times 320.
    EXPECT_EQ(ping(10, 5000.0f, 10, 100.0f), 0);
    EXPECT_EQ(processor_.amplitudeThreshold(), static_cast<int32_t>(1.4f * 320.0));
    EXPECT_EQ(processor_.bottomLevel(), -1.0);

    // Both levels: 5000 against 100 stands out more than 10 times.
    EXPECT_EQ(ping(11, 5000.0f, 11, 100.0f), 0);
    EXPECT_EQ(processor_.amplitudeThreshold(), static_cast<int32_t>(1.4f * 5000.0 / 10.0));
    // Ten values do not move the levels.
    EXPECT_EQ(ping(10, 1.0f, 10, 1.0f), 0);
    EXPECT_DOUBLE_EQ(processor_.bottomLevel(), 5000.0);
    // The water column rises to 700: 0.9 x 100 + 0.1 x 7000 = 790; 5000 > 5 x 790 → base / 5.
    EXPECT_EQ(ping(11, 5000.0f, 11, 7000.0f), 0);
    EXPECT_NEAR(processor_.waterColumnLevel(), 790.0, 1e-9);
    EXPECT_EQ(processor_.amplitudeThreshold(), static_cast<int32_t>(1.4f * 5000.0 / 5.0));
    // And to 0.9 x 790 + 700 = 1411: the bottom stands out less than 5 times, an event.
    EXPECT_EQ(ping(11, 5000.0f, 11, 7000.0f), 1);
    EXPECT_EQ(processor_.amplitudeThreshold(), static_cast<int32_t>(1.4f * 5000.0 / 3.0));
}

// Echoes far below the smoothed level of the echoes before them lie in a shadow.
TEST_F(Screening, TheShadowFilterFlagsEchoesFarBelowTheSmoothedLevel) {
    auto list = flatBottom();
    for (size_t i = 30; i < 34; ++i) {
        list[i].amplitude = 50.0f;
    }
    load(list, 0);
    AngleSide& port = processor_.side(0);
    port.sampleInterval = 800'000;  // 0.6 m a sample: a cut-off the few soundings here can show
    port.soundSpeed = 1500.0f;
    processor_.side(1).soundingCount = 0;
    params_.ShadowFilterSensitivity = 0.25f;
    processor_.beginPing(params_);
    processor_.shadowFilter();
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(processor_.soundings(0)[i].flags, i >= 30 && i < 34 ? uint32_t{FlagShadow} : 0u) << i;
    }
    // Off outside 0 < sensitivity <= 1.
    for (float off : {0.0f, 1.5f}) {
        load(list, 0);
        params_.ShadowFilterSensitivity = off;
        processor_.beginPing(params_);
        processor_.shadowFilter();
        EXPECT_EQ(processor_.soundings(0)[31].flags, 0u) << off;
    }
}

}  // namespace
}  // namespace qv::engine
