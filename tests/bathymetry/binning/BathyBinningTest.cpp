// The binning kernel: where soundings land, the bin values, the three-bin output table, the
// output bodies, and flat and sloping seabeds binned both ways.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "bathymetry/binning/BathyBinning.h"
#include "common/engineresults/BathymetryMessage.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"

namespace qv {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;

struct Side {
    BathymetryHead head;
    std::vector<BathymetrySounding> soundings;
};

Side side(float unit = 0.01f, float interval = 1e-6f, uint32_t delay = 0) {
    Side s;
    s.head.degreesPerAngleUnit = unit;
    s.head.secondsPerSampleIndex = interval;
    s.head.timeOffsetNs = delay;
    s.head.pingNumber = 42;
    return s;
}

std::vector<uint8_t> bodyOf(const Side& s, uint8_t channel) {
    SonarMessagePtr m = makeBathymetryMessage(s.head, s.soundings, SubsystemElements0, channel);
    return {m->body().begin(), m->body().end()};
}

BathymetrySounding outSounding(const std::vector<uint8_t>& out, int k) {
    BathymetrySounding s;
    std::memcpy(&s, out.data() + 80 + 8 * k, 8);
    return s;
}

bool filled(const std::vector<uint8_t>& out, int k) { return outSounding(out, k).flags == 0; }

class BinningTest : public ::testing::Test {
protected:
    BinningTest() {
        settings.angleBinSize = 0.5f;
        settings.distanceBinSize = 0.25f;
    }
    int byAngle(const Side& p, const Side& s) {
        return binning.binByAngle(bodyOf(p, 0), bodyOf(s, 1), outPort, outStarboard);
    }
    int byDistance(const Side& p, const Side& s, float c = 1500, float roll = 0) {
        return binning.binByDistance(bodyOf(p, 0), bodyOf(s, 1), outPort, outStarboard, c, roll);
    }
    std::vector<int> filledBins(const std::vector<uint8_t>& out) {
        std::vector<int> bins;
        for (int k = 0; k < 400; ++k)
            if (filled(out, k)) bins.push_back(k);
        return bins;
    }

    COkarn2App app;
    BathyBinningSettings settings{app};
    BathyBinning binning{settings};
    std::vector<uint8_t> outPort = std::vector<uint8_t>(kBinnedBodySize);
    std::vector<uint8_t> outStarboard = std::vector<uint8_t>(kBinnedBodySize);
};

TEST_F(BinningTest, WhereSoundingsLand) {
    // -0.3 degree: port bin 0 (truncation toward zero); -0.6: starboard bin 1, mirrored.
    Side p = side();
    p.soundings = {{1000, -30, 50, 0, 0, 0}};
    // (Under angle binning a filled bin also fills a neighbour that has no other.)
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_EQ(filledBins(outPort), (std::vector<int>{0, 1}));
    EXPECT_EQ(filledBins(outStarboard), std::vector<int>{0}) << "bin 0 of the other side is its neighbour";
    EXPECT_EQ(outSounding(outPort, 0).sampleIndex, 1000);
    p.soundings = {{1000, -60, 50, 0, 0, 0}};
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_TRUE(filledBins(outPort).empty());
    EXPECT_EQ(filledBins(outStarboard), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(outSounding(outStarboard, 1).sampleIndex, 1000);
    EXPECT_EQ(outSounding(outStarboard, 1).angle, 75) << "the starboard bin's own centre, 0.75 degree";

    // Times 30, 10, 20 in one bin: the sample index of the median time.
    p.soundings = {{30, 500, 10, 0, 0, 0}, {10, 510, 10, 0, 0, 0}, {20, 520, 10, 0, 0, 0}};
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_EQ(outSounding(outPort, 10).sampleIndex, 20);

    // 751 soundings in one bin keep the first 750: the last, with the smallest time, would
    // move the median.
    p.soundings.clear();
    for (uint16_t i = 0; i < 750; ++i) p.soundings.push_back({static_cast<uint16_t>(1000 + i), 500, 10, 0, 0, 0});
    p.soundings.push_back({0, 500, 10, 0, 0, 0});
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_EQ(outSounding(outPort, 10).sampleIndex, 1375);

    // Flag bit 0 counts under angle binning and is skipped under distance binning; the other
    // bits below 0x80 are skipped by both.
    p.soundings = {{20000, 4000, 10, 0, 0x01, 0}};
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_FALSE(filledBins(outPort).empty());
    ASSERT_EQ(byDistance(p, side()), 0);
    EXPECT_TRUE(filledBins(outPort).empty());
    p.soundings = {{20000, 4000, 10, 0, 0x04, 0}};
    ASSERT_EQ(byAngle(p, side()), 0);
    EXPECT_TRUE(filledBins(outPort).empty());
}

// The sample index is written back in 16 bits: a bin whose index would not fit is empty. Here
// port soundings mirrored into the starboard table meet the starboard side's delay of 1 s.
TEST_F(BinningTest, ASampleIndexBeyondSixteenBitsLeavesItsBinEmpty) {
    Side p = side(0.01f, 1e-6f);
    p.soundings = {{1000, -60, 50, 0, 0, 0}, {30000, -3000, 50, 0, 0, 0}};
    const Side s = side(0.01f, 1e-6f, 1'000'000'000);
    ASSERT_EQ(byAngle(p, s), 0);
    EXPECT_TRUE(filledBins(outStarboard).empty());
    ASSERT_EQ(byDistance(p, s), 0);
    EXPECT_TRUE(filledBins(outStarboard).empty());
    EXPECT_FALSE(filledBins(outPort).empty()) << "the port side's own bins are unaffected";
}

TEST_F(BinningTest, TheFootprintSpreadsNearNadirOnly) {
    // r = 20 m at 5 degrees: centre bin 6, at least four bins each side of it.
    const double t = 2 * 20.0 / 1500 * 1e9;  // two-way ns
    Side p = side(0.01f, 1e-6f);
    p.soundings = {{static_cast<uint16_t>(t / 1000), 500, 10, 0, 0, 0}};
    ASSERT_EQ(byDistance(p, side()), 0);
    const std::vector<int> bins = filledBins(outPort);
    ASSERT_FALSE(bins.empty());
    EXPECT_LE(bins.front(), 2);
    EXPECT_GE(bins.back(), 10);
    // At 85 degrees only its own bin.
    p.soundings = {{static_cast<uint16_t>(t / 1000), 8500, 10, 0, 0, 0}};
    ASSERT_EQ(byDistance(p, side()), 0);
    EXPECT_EQ(filledBins(outPort), std::vector<int>{static_cast<int>(20 * std::sin(85 * kDeg) / 0.25)});
}

struct TableCase {
    bool p, c, n;
    bool angleFilled;     // under angle binning
    bool distanceFilled;  // under distance binning
    uint16_t sampleIndex;
    uint8_t amplitude, byte5, quality;
};

// P, C, N in bins 10, 11, 12 with different values; the output of bin 11.
TEST_F(BinningTest, TheOutputTableOfNeighbours) {
    struct Values {
        uint16_t sampleIndex;
        uint8_t amplitude, byte5, quality;
    };
    const Values v[3] = {{100, 30, 6, 0x23}, {200, 60, 9, 0x46}, {400, 90, 12, 0x69}};
    const TableCase cases[] = {
        {false, true, false, true, true, 200, 60, 9, 0x46},    // C only
        {true, true, false, true, true, 166, 50, 8, 37},       // (2C + P) / 3
        {false, true, true, true, true, 266, 70, 10, 71},      // (2C + N) / 3
        {true, true, true, true, true, 225, 60, 9, 70},        // (2C + P + N) / 4
        {true, false, true, true, true, 250, 60, 9, 70},       // (P + N) / 2
        {true, false, false, true, false, 100, 30, 6, 0x23},   // P only
        {false, false, true, true, false, 400, 90, 12, 0x69},  // N only
        {false, false, false, false, false, 0, 0, 0, 0},       // none
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p << c.c << c.n);
        const bool present[3] = {c.p, c.c, c.n};
        // Angle binning: one sounding at each bin centre.
        Side p = side();
        for (int i = 0; i < 3; ++i)
            if (present[i]) p.soundings.push_back({v[i].sampleIndex, static_cast<int16_t>((10 + i) * 50 + 25), v[i].amplitude, v[i].byte5, 0, v[i].quality});
        ASSERT_EQ(byAngle(p, side()), 0);
        const BathymetrySounding a = outSounding(outPort, 11);
        EXPECT_EQ(filled(outPort, 11), c.angleFilled);
        if (c.angleFilled) {
            EXPECT_EQ(a.angle, 575) << "always the current bin's own centre, 5.75 degrees";
            EXPECT_EQ(a.sampleIndex, c.sampleIndex);
            EXPECT_EQ(a.amplitude, c.amplitude);
            EXPECT_EQ(a.uncertainty, c.byte5);
            EXPECT_EQ(a.quality, c.quality);
        } else {
            EXPECT_EQ(a.flags, 0x20);
            EXPECT_EQ(a.sampleIndex, 0);
        }
        // Distance binning: soundings at 60 degrees whose across falls in bins 10..12 alone.
        Side d = side(0.01f, 1e-7f);
        for (int i = 0; i < 3; ++i) {
            if (!present[i]) continue;
            const double across = (10 + i + 0.5) * 0.25, r = across / std::sin(60 * kDeg);
            d.soundings.push_back({static_cast<uint16_t>(2 * r / 1500 / 1e-7), 6000, v[i].amplitude, v[i].byte5, 0, v[i].quality});
        }
        ASSERT_EQ(byDistance(d, side()), 0);
        EXPECT_EQ(filled(outPort, 11), c.distanceFilled) << "under distance binning one neighbour alone leaves it empty";
        if (c.distanceFilled) {
            EXPECT_EQ(outSounding(outPort, 11).amplitude, c.amplitude);
            EXPECT_EQ(outSounding(outPort, 11).quality, c.quality);
        }
    }
}

TEST_F(BinningTest, OutputBodiesAndRefusals) {
    Side p = side();
    p.head.sweepLengthUs = 777;
    p.soundings = {{1000, 500, 10, 0, 0, 0}};
    ASSERT_EQ(byAngle(p, side()), 0);
    const std::vector<uint8_t> in = bodyOf(p, 0);
    EXPECT_EQ(std::memcmp(outPort.data(), in.data(), 12), 0) << "the head is copied";
    EXPECT_EQ(std::memcmp(outPort.data() + 14, in.data() + 14, 68 - 14), 0);
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, outPort.data() + at, 2);
        return v;
    };
    auto f32 = [&](size_t at) {
        float v;
        std::memcpy(&v, outPort.data() + at, 4);
        return v;
    };
    EXPECT_EQ(u16(12), 400);
    EXPECT_EQ(u16(68), 0x0205);
    EXPECT_FLOAT_EQ(f32(72), 200.0f);
    EXPECT_FLOAT_EQ(f32(76), 0.5f);
    EXPECT_TRUE(BathymetryBody::parse(outPort).has_value());
    const BathymetrySounding empty = outSounding(outPort, 300);
    EXPECT_EQ(empty.flags, 0x20);
    EXPECT_EQ(empty.sampleIndex + empty.angle + empty.amplitude + empty.uncertainty + empty.quality, 0);
    ASSERT_EQ(byDistance(p, side()), 0);
    EXPECT_EQ(u16(68), 0x0105);
    EXPECT_FLOAT_EQ(f32(72), 100.0f);

    const std::vector<uint8_t> good = bodyOf(p, 0);
    std::vector<uint8_t> shortBody = good;
    shortBody.resize(good.size() - 1);  // its count announces one sounding more than it holds
    std::vector<uint8_t> small(kBinnedBodySize - 1);
    EXPECT_EQ(binning.binByAngle({}, good, outPort, outStarboard), -1);
    EXPECT_EQ(binning.binByAngle(shortBody, good, outPort, outStarboard), -1);
    EXPECT_EQ(binning.binByAngle(good, good, small, outStarboard), -1);
    EXPECT_EQ(binning.binByDistance(good, good, outPort, outStarboard, 0, 0), -1);
    settings.distanceBinSize = 0;
    EXPECT_EQ(binning.binByDistance(good, good, outPort, outStarboard, 1500, 0), -1);
}

// A seabed at z = 20 + slope * x (x positive to starboard) seen with a roll: soundings every
// 0.5 degree out to 70 degrees on each side, as the engine would report them.
struct Seabed {
    double slope = 0;
    double roll = 0;  // degrees
    Side port = side(0.005f, 2e-6f, 10000);
    Side starboard = side(0.005f, 2e-6f, 10000);

    Seabed(double slope_, double roll_) : slope(slope_), roll(roll_) {
        for (int s = 0; s < 2; ++s) {
            const double sign = s == 0 ? -1 : 1;  // across direction
            for (double theta = 0.25; theta < 70; theta += 0.5) {
                // The ray at theta from the vertical (earth frame) meets the seabed at range r.
                const double r = 20 / (std::cos(theta * kDeg) - slope * sign * std::sin(theta * kDeg));
                const double ns = 2 * r / 1500 * 1e9 - 10000;
                // The sonar measures angles in its own frame: the binning adds the roll back.
                const double measured = theta - (s == 0 ? roll : -roll);
                Side& target = s == 0 ? port : starboard;
                target.soundings.push_back(
                    {static_cast<uint16_t>(std::lround(ns / 2000)), static_cast<int16_t>(std::lround(measured / 0.005)), 80, 5, 0, 3});
            }
        }
    }
    // Depth and across of an output sounding, with the roll added back to its angle.
    static std::pair<double, double> where(const BathymetrySounding& s, int side, double rollDeg) {
        const double r = (s.sampleIndex * 2000.0 + 10000) * 1500 / 2e9;
        const double a = (s.angle * 0.005 + (side == 0 ? rollDeg : -rollDeg)) * kDeg;
        return {r * std::cos(a), r * std::sin(a)};
    }
};

TEST_F(BinningTest, AFlatSeabedBinnedByDistanceLiesAtItsDepth) {
    for (double roll : {0.0, 4.0}) {
        SCOPED_TRACE(roll);
        const Seabed bed(0, roll);
        ASSERT_EQ(byDistance(bed.port, bed.starboard, 1500, static_cast<float>(roll)), 0);
        int checked = 0;
        for (int s = 0; s < 2; ++s) {
            const auto& out = s == 0 ? outPort : outStarboard;
            for (int k = 0; k < 400; ++k) {
                if (!filled(out, k)) continue;
                const auto [depth, across] = Seabed::where(outSounding(out, k), s, roll);
                EXPECT_NEAR(depth, 20.0, 0.01) << "side " << s << " bin " << k;
                // The footprints of neighbouring soundings and the smoothing move a bin's mean a
                // little off its centre; beyond 40 m the soundings lie further apart than the
                // bins, and a gap takes the mean of its two neighbours.
                if (k < 160) { EXPECT_NEAR(across, (k + 0.5) * 0.25, 0.375) << "side " << s << " bin " << k; }
                ++checked;
            }
        }
        EXPECT_GT(checked, 300);
    }
}

TEST_F(BinningTest, AFlatSeabedBinnedByAngleGivesItsSampleIndexes) {
    const Seabed bed(0, 0);
    ASSERT_EQ(byAngle(bed.port, bed.starboard), 0);
    for (int s = 0; s < 2; ++s) {
        const auto& out = s == 0 ? outPort : outStarboard;
        const Side& in = s == 0 ? bed.port : bed.starboard;
        for (int k = 0; k < 60; ++k) {  // the curvature of the range adds less than a sample here
            ASSERT_TRUE(filled(out, k)) << k;
            EXPECT_NEAR(outSounding(out, k).sampleIndex, in.soundings[static_cast<size_t>(k)].sampleIndex, 1) << k;
        }
    }
}

TEST_F(BinningTest, ASlopingSeabedKeepsItsSignOnEachSide) {
    const Seabed bed(0.1, 0);  // deeper to starboard
    ASSERT_EQ(byDistance(bed.port, bed.starboard), 0);
    auto depthAt = [&](int side, int k) {
        const auto& out = side == 0 ? outPort : outStarboard;
        for (int j = k; j < 400; ++j)
            if (filled(out, j)) return Seabed::where(outSounding(out, j), side, 0).first;
        return 0.0;
    };
    EXPECT_LT(depthAt(0, 80), depthAt(0, 4)) << "port rises outward";
    EXPECT_GT(depthAt(1, 80), depthAt(1, 4)) << "starboard deepens outward";
    EXPECT_NEAR(depthAt(1, 80), 20 + 0.1 * 80.5 * 0.25, 0.05);
}

}  // namespace
}  // namespace qv
