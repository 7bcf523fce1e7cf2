// Array calibration: ArrayCalibrationMessages turned into correction tables, and the
// correction of estimated angles.

#include "engine/angles/CalibrationTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "engine/angles/AngleProcessor.h"
#include "engine/dsp/DSPLibLapack.h"
#include "tests/engine/angles/ElementSide.h"

namespace qv::engine {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// One correction row for one level. A correction in degrees is its count times the scale, so 50 at
// 0.01 is 0.5 degrees. The row needs at least as many entries as the message has points, because
// calibrationMessage() copies that many without a check.
struct CorrectionSet {
    uint16_t level;
    float scale;  // degrees per count
    std::vector<int16_t> corrections;
};

// Writes the counts of sets and points at body offsets 40 and 44, the levels from 48, the scales
// from 72 and the points from 136, followed by one row of corrections per set. 21 points and one
// set take 136 + 2 x 21 x 2 = 220 bytes. The levels have room for 12 sets before they would run
// into the scales.
SonarMessagePtr calibrationMessage(int side, const std::vector<int16_t>& points, const std::vector<CorrectionSet>& sets) {
    const size_t P = points.size();
    const size_t S = sets.size();
    const auto bodySize = static_cast<uint32_t>(136 + 2 * P * (1 + S));
    SonarMessagePtr m = makeMessage(ArrayCalibrationMessage, bodySize, CommandReply);
    m->header.channel = static_cast<uint8_t>(side);
    uint8_t* b = m->body().data();
    const auto s32 = static_cast<int32_t>(S);
    const auto p32 = static_cast<int32_t>(P);
    std::memcpy(b + 40, &s32, 4);
    std::memcpy(b + 44, &p32, 4);
    for (size_t i = 0; i < S; ++i) {
        std::memcpy(b + 48 + 2 * i, &sets[i].level, 2);
        std::memcpy(b + 72 + 4 * i, &sets[i].scale, 4);
        // Row 0 of this block holds the points, so the corrections of set i are in row i + 1.
        std::memcpy(b + 136 + 2 * P * (1 + i), sets[i].corrections.data(), 2 * P);
    }
    std::memcpy(b + 136, points.data(), 2 * P);
    return m;
}

// Both ends are included, so -90 to 90 gives 181 points. They are hundredths of a degree in 16
// bits, which limits the angles to about 327 degrees.
std::vector<int16_t> degreesToHundredths(int from, int to, int step = 1) {
    std::vector<int16_t> points;
    for (int d = from; d <= to; d += step) {
        points.push_back(static_cast<int16_t>(d * 100));
    }
    return points;
}

// Dereferences the state's calibration without a check, so a message must have been applied first.
const SideCalibration& sideOf(const ChannelState& state, int side) { return state.calibration()->sides[size_t(side)]; }

// The row in degrees.
std::vector<double> rowDegrees(const ChannelState& state, int side, int level, size_t count) {
    std::vector<double> row;
    for (size_t k = 0; k < count; ++k) {
        // The table holds radians, and count must not exceed its row length.
        row.push_back(sideOf(state, side).table[size_t(level)][k] / kDeg);
    }
    return row;
}

TEST(Calibration, AConstantCorrectionShiftsAnglesOnlyAtItsLevel) {
    ChannelState state;
    const auto points = degreesToHundredths(-90, 90);
    ASSERT_TRUE(applyArrayCalibration(
        state, *calibrationMessage(0, points, {{3, 0.01f, std::vector<int16_t>(points.size(), 50)}})));
    const ArrayCalibration* tables = state.calibration().get();
    for (double theta : {-60.0, -5.0, 0.0, 20.0, 75.0}) {
        EXPECT_NEAR(calibrateAngle(tables, theta * kDeg, 0, 3) / kDeg, theta + 0.5, 1e-6) << theta;
        // Exact equality: an angle without a correction comes back as it went in, with no rounding
        // from a conversion.
        EXPECT_EQ(calibrateAngle(tables, theta * kDeg, 0, 1), theta * kDeg) << "a level without a set";
        EXPECT_EQ(calibrateAngle(tables, theta * kDeg, 1, 3), theta * kDeg) << "the other side has none";
    }
    EXPECT_EQ(calibrateAngle(tables, 95.0 * kDeg, 0, 3), 95.0 * kDeg) << "outside the table";
    EXPECT_EQ(calibrateAngle(tables, 20.0 * kDeg, 0, 13), 20.0 * kDeg);
    EXPECT_TRUE(std::isnan(calibrateAngle(tables, std::nan(""), 0, 3)));

    // The estimation applies it with the level it used.
    auto wave = [](int e, int j) { return std::polar(20000.0, j * 2.4 + e * 1.1); };
    // Both sides get the same synthetic wave, whose phase advances 1.1 radians per element and 2.4
    // per sample.
    test::SideSpec spec;
    spec.altitude = 100.0f;
    const auto port = test::buildSide(spec, wave);
    const auto starboard = test::buildSide(spec, wave);
    // The slots are plain pointers into port and starboard, which therefore have to outlive every
    // findAngles() call below.
    const auto portSlots = test::slotsOf(port);
    const auto starboardSlots = test::slotsOf(starboard);
    ProcessingParameterBlock p = channelStateDefaults();
    p.Processing = 1;
    p.maxProcessRange = 7.0f;
    // Each call makes a new processor, so nothing from an earlier run can affect the angles. The
    // only differences between runs are the calibration and the level count written into the
    // shared p.
    auto anglesWith = [&](const ChannelState* calibrated, int levels) {
        AngleProcessor processor(std::make_unique<DSPLibLapack>(), calibrated);
        p.SNRImprovementLevels = levels;
        processor.findAngles(ElementPing{p, portSlots, starboardSlots});
        std::vector<float> angles;
        for (const Sounding& s : processor.soundings(0)) {
            angles.push_back(s.angle);
        }
        return angles;
    };
    ChannelState plain;
    for (int levels : {1, 3}) {
        const auto before = anglesWith(&plain, levels);
        const auto after = anglesWith(&state, levels);
        // The angles are compared pair by pair, which needs equal counts, and an empty list would
        // make the loop pass without checking anything.
        ASSERT_EQ(before.size(), after.size());
        ASSERT_FALSE(before.empty());
        for (size_t i = 0; i < before.size(); ++i) {
            // The only correction set is for level 3, so a run with one level must stay unshifted.
            // The tolerance allows for angles stored as float.
            ASSERT_NEAR((after[i] - before[i]) / kDeg, levels == 3 ? 0.5 : 0.0, 1e-4) << levels;
        }
    }
}

TEST(Calibration, OnePointGivesAStepOfMinusThatPoint) {
    ChannelState state;
    ASSERT_TRUE(applyArrayCalibration(state, *calibrationMessage(1, {1000}, {{1, 0.01f, {10}}})));
    EXPECT_NEAR(sideOf(state, 1).step, -10.0 * kDeg, 1e-12);
    EXPECT_EQ(calibrateAngle(state.calibration().get(), 0.3, 1, 1), 0.3) << "a step below 0 corrects nothing";
}

// Corrections are stored where the uncorrected estimate falls: k = j - h / step + 0.5.
TEST(Calibration, CorrectionsLandingOnOnePointKeepTheLast) {
    ChannelState state;
    // Points 0..4 degrees; the correction of +1 degree at point 1 lands on point 0 after the
    // correction 0 of point 0.
    applyArrayCalibration(state, *calibrationMessage(0, degreesToHundredths(0, 4), {{2, 0.01f, {0, 100, 0, 0, 0}}}));
    const auto row = rowDegrees(state, 0, 2, 5);
    EXPECT_NEAR(row[0], 1.0, 1e-6);
    EXPECT_EQ(row[1], 0.0) << "filled walking down from point 2";
}

TEST(Calibration, EmptyEntriesFillUpThenDownFromTheLastFilledAtOrBelowTheMiddle) {
    ChannelState state;
    // Points 0..8 degrees; only the corrections at points 2 (0.1°) and 6 (0.2°) land, the
    // others (100°) fall outside the table.
    const std::vector<int16_t> corrections = {10000, 10000, 10, 10000, 10000, 10000, 20, 10000, 10000};
    applyArrayCalibration(state, *calibrationMessage(0, degreesToHundredths(0, 8), {{5, 0.01f, corrections}}));
    const auto row = rowDegrees(state, 0, 5, 9);
    // Point 2 lands at 2 - 0.1 + 0.5 = 2.4 and point 6 at 6.3, so entries 2 and 6 are filled. The
    // middle is entry 4, and the last filled one at or below it is 2. Walking up carries 0.1 to
    // entry 5 and 0.2 from 6 to 8; walking down carries 0.1 to entry 0.
    const std::vector<double> expected = {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.2, 0.2, 0.2};
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(row[k], expected[k], 1e-6) << k;
    }

    // Nothing filled at or below the middle: what the walk cannot fill corrects by 0, never
    // by the empty marker.
    const std::vector<int16_t> high = {10000, 10000, 10000, 10000, 10000, 10000, 20, 10000, 10000};
    // Applied to the same state, so this also shows that a new message replaces the row: the 0.1
    // stored before must not survive.
    applyArrayCalibration(state, *calibrationMessage(0, degreesToHundredths(0, 8), {{5, 0.01f, high}}));
    const auto unfilled = rowDegrees(state, 0, 5, 9);
    const std::vector<double> expectedHigh = {0, 0, 0, 0, 0, 0, 0.2, 0.2, 0.2};
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(unfilled[k], expectedHigh[k], 1e-6) << k;
    }
}

// A correction that a message's scale puts 65,534 points away lands nowhere: it must not wrap
// back onto the table (in 16 bits it would land on point 3).
TEST(Calibration, ACorrectionFarOutsideTheTableLandsNowhere) {
    ChannelState state;
    // 32767 x 2 degrees is 65,534 steps, so k is cut to -65,533, which in 16 bits would read as 3.
    // The 10000 at point 3 throws that point's own correction off the table as well; a 0 there
    // would overwrite a wrapped value and hide it.
    const std::vector<int16_t> corrections = {32767, 0, 0, 10000, 0, 0, 0, 0, 0};
    applyArrayCalibration(state, *calibrationMessage(0, degreesToHundredths(0, 8), {{5, 2.0f, corrections}}));
    const auto row = rowDegrees(state, 0, 5, 9);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(row[k], 0.0, 1e-6) << k;
}

// Port direction 1 and starboard direction 0 mirror the element slots: their corrections run
// from the last point down and change sign.
TEST(Calibration, MountingDirectionsReverseAndNegate) {
    struct Case {
        int side;
        uint8_t portDirection, starboardDirection;
        bool mirrored;
    };
    const Case cases[] = {
        {0, 0, 0, false}, {0, 1, 0, true}, {1, 0, 0, true}, {1, 0, 1, false}, {0, 2, 2, false}, {1, 2, 2, false},
    };
    for (const Case& c : cases) {
        ChannelState state;
        // The directions are set before the message is applied, because the stored row itself is
        // expected to be reversed.
        state.block.update([&](ProcessingParameterBlock& b) {
            b.PortMountingDirection = c.portDirection;
            b.StbdMountingDirection = c.starboardDirection;
        });
        applyArrayCalibration(state, *calibrationMessage(c.side, degreesToHundredths(0, 2), {{1, 0.001f, {1, 2, 3}}}));
        const auto row = rowDegrees(state, c.side, 1, 3);
        const std::vector<double> expected =
            c.mirrored ? std::vector<double>{-0.003, -0.002, -0.001} : std::vector<double>{0.001, 0.002, 0.003};
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(row[k], expected[k], 1e-6) << "side " << c.side << " directions " << int(c.portDirection)
                                                   << "/" << int(c.starboardDirection);
        }
    }
}

// A message addressed to a side but unreadable clears that side, so older tables do not stay in
// use, and leaves the other side alone.
TEST(Calibration, MessagesThatCannotBeReadLeaveTheSideUncorrected) {
    const auto points = degreesToHundredths(-10, 10);
    const CorrectionSet good{3, 0.01f, std::vector<int16_t>(points.size(), 50)};
    struct Case {
        const char* what;
        SonarMessagePtr message;
    };
    std::vector<Case> cases;
    {
        auto m = calibrationMessage(0, points, {good});
        // The counts still promise 220 bytes, but the body now has 218 and ends before the last
        // correction.
        m->setBodySize(m->bodySize() - 2);
        cases.push_back({"body one value short", std::move(m)});
    }
    {
        auto equal = points;
        // Equal first points leave no distance between them to serve as the table's step.
        equal[1] = equal[0];
        cases.push_back({"equal first points", calibrationMessage(0, equal, {good})});
    }
    cases.push_back({"no sets", calibrationMessage(0, points, {})});
    {
        auto m = calibrationMessage(0, points, {good});
        const int32_t tooMany = 401;
        // Only the count changes; the body keeps its size for 21 points.
        std::memcpy(m->body().data() + 44, &tooMany, 4);
        cases.push_back({"401 points", std::move(m)});
    }
    for (Case& c : cases) {
        ChannelState state;
        // Both sides start with working tables, so a step of 0 afterwards shows that the message
        // cleared it.
        applyArrayCalibration(state, *calibrationMessage(0, points, {good}));
        applyArrayCalibration(state, *calibrationMessage(1, points, {good}));
        ASSERT_GT(sideOf(state, 0).step, 0.0);
        // True tells that the message was for a side, not that its tables could be used; channel 2
        // below gives false.
        EXPECT_TRUE(applyArrayCalibration(state, *c.message)) << c.what;
        EXPECT_EQ(sideOf(state, 0).step, 0.0) << c.what;
        EXPECT_EQ(calibrateAngle(state.calibration().get(), 0.1, 0, 3), 0.1) << c.what;
        EXPECT_GT(sideOf(state, 1).step, 0.0) << c.what << ": the other side keeps its tables";
    }
    // A set of another level is skipped; a channel other than a side is ignored.
    ChannelState state;
    // The set for level 13 comes first, to show that skipping it does not stop the sets after it
    // from being read.
    applyArrayCalibration(state, *calibrationMessage(0, points, {{13, 0.01f, good.corrections}, good}));
    EXPECT_NEAR(calibrateAngle(state.calibration().get(), 0.0, 0, 3) / kDeg, 0.5, 1e-6);
    EXPECT_FALSE(applyArrayCalibration(state, *calibrationMessage(2, points, {good})));
}

}  // namespace
}  // namespace qv::engine
