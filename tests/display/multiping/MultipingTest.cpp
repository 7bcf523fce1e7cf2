// The multi-ping rate control: the worked example, the rules of the count and the period,
// and what reaches the sonar.
#include <gtest/gtest.h>

#include "tests/display/multiping/MultipingFixture.h"

namespace qv {
namespace {

class MultipingTest : public test::MultipingFixture {};

// At 1500 m/s sound covers 750 m of depth per second, so the 0.011 s pulse spans 8.25 m. One
// period without delay covers 49.75 m, and n pings need 16.5 + (n - 1) * 49.75 m of water.
TEST_F(MultipingTest, TheWorkedExampleSettlesOnFourPings) {
    // Defaults, a 10 ms pulse (P = 0.011 s), 50 Hz, 1500 m/s, 200 m.
    for (int i = 0; i < 3; ++i) ping(200'000);
    EXPECT_FLOAT_EQ(processor->pulseLength(), 0.011f);
    // The estimate is only a start: five pings would need 215.5 m, more than the 200 m there are.
    // Four need 165.75 m, or 185.75 m with the hysteresis of 20 m, and fit.
    EXPECT_EQ(processor->lastEstimate(), 5);
    EXPECT_EQ(processor->currentPings(), 4);
    // The water left over is shared among the pings: (200 - 16.5 - 3 * 49.75) / 4 = 8.5625 m,
    // divided by 750.
    EXPECT_NEAR(processor->lastDelay(), 0.011417, 1e-6);
    // 49.75 / 750 = 0.06633 s plus the delay of 0.01142 s.
    EXPECT_NEAR(processor->lastPeriod(), 0.07775, 1e-6);
    const auto sent = sonar.sentRecords();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].PingRate, 1 / 0.07775, 1e-3);
    // ADCDelay carries the depth in metres, not the delay computed above.
    EXPECT_FLOAT_EQ(sent[0].ADCDelay, 200.0f);
    EXPECT_EQ(sent[0].ADCDepth, 0.0f);
    EXPECT_EQ(sent[0].RangeOrRate, 0);
    const MultipingStatus status = settings.getProcessorStatus();
    EXPECT_EQ(status.pings, 4);
    EXPECT_FLOAT_EQ(status.depth, 200.0f);
    EXPECT_EQ(status.updates, 1);

    // Once per update interval.
    for (int i = 0; i < 10; ++i) ping(200'000);
    // The fake clock has not moved, so ten more pings stay within the update interval; settle()
    // moves it just past the 10 s.
    EXPECT_EQ(sonar.sentRecords().size(), 1u);
    settle(200'000);
    EXPECT_EQ(sonar.sentRecords().size(), 2u);
}

TEST_F(MultipingTest, APingWithoutAValidAltitudeDoesNotCount) {
    // Five pings would be more than enough for a computation if they counted. The three valid ones
    // that follow then give exactly one.
    for (int i = 0; i < 5; ++i) ping(200'000, MessageSourceSonarData, false);
    EXPECT_TRUE(sonar.sentRecords().empty());
    for (int i = 0; i < 3; ++i) ping(200'000);
    EXPECT_EQ(sonar.sentRecords().size(), 1u);
}

TEST_F(MultipingTest, TheShortestPeriodOfThePulse) {
    // A shallow bottom, the smallest window and a fast sound speed: the period is the
    // pulse's shortest one.
    struct Case {
        float maxRate;
        double period;
    };
    // The period is 1 / maxRate but never below 0.02 s: 40 Hz gives 0.025 s, 100 Hz is held at
    // 0.02 s, and a rate of 0 gives 0.02 s as well.
    const Case cases[] = {{0.0f, 0.02}, {100.0f, 0.02}, {50.0f, 0.02}, {40.0f, 0.025}};
    for (const Case& c : cases) {
        sonar.setPulse(0.0001f, c.maxRate);
        // Another pulse's ping first, so the changed table is looked up again (and the
        // averaging restarts with the settings).
        SonarMessagePtr other = test::subBottomPing(5'000, true, test::kPulseCode + 1, 1700.0f);
        processor->process(other.get(), MessageSourceSonarData, 0);
        settings.set({.Algorithm = 1, .WatercolumnPerPing = 5, .SBPerPing = 10});
        // The idle call lets the processor take up the new settings before the pings that are to
        // be computed with them.
        idle();
        for (int i = 0; i < 3; ++i) {
            SonarMessagePtr m = test::subBottomPing(5'000, true, test::kPulseCode, 1700.0f);
            processor->process(m.get(), MessageSourceSonarData, 0);
        }
        EXPECT_EQ(processor->currentPings(), 1) << c.maxRate;
        EXPECT_NEAR(processor->lastPeriod(), c.period, 1e-9) << c.maxRate;
    }
}

TEST_F(MultipingTest, OnePingFillingTheWaterColumn) {
    for (int i = 0; i < 3; ++i) ping(15'000);
    EXPECT_EQ(processor->lastEstimate(), 1);
    EXPECT_EQ(processor->currentPings(), 1);
    // 15 m is less than the 16.5 m taken off before the delay is worked out, so the delay is 0 and
    // the period is the bare 49.75 m.
    EXPECT_NEAR(processor->lastPeriod(), 49.75 / 750.0, 1e-9);
}

TEST_F(MultipingTest, HysteresisHoldsTheCountWhileTheMarginIsSmall) {
    struct Step {
        int32_t depthMm;
        int32_t pings;
    };
    // Three pings need 116 m plus the hysteresis of 20 m.
    const Step steps[] = {{100'000, 2}, {125'000, 2}, {135'000, 2}, {140'000, 3}, {125'000, 3}};
    // The steps build on each other, since the count depends on the one before. 125 m gives 2 on
    // the way up, being short of 136 m, but keeps 3 on the way down, being still above 116 m.
    for (const Step& s : steps) {
        settle(s.depthMm);
        EXPECT_EQ(processor->currentPings(), s.pings) << s.depthMm;
    }
}

TEST_F(MultipingTest, AlgorithmZeroSendsOneLastUpdateThenTheDelayZero) {
    for (int i = 0; i < 3; ++i) ping(200'000);
    ASSERT_EQ(sonar.sentRecords().size(), 1u);
    // Switching off takes two sends: a last update for one ping at the depth already averaged,
    // then a record with the delay 0. The ping at 180 m does not enter either.
    change({.Algorithm = 0});
    ping(180'000);
    auto sent = sonar.sentRecords();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_FLOAT_EQ(sent[1].ADCDelay, 200.0f) << "the kept depth";
    // With one ping all the remaining water goes into the delay: (49.75 + 183.5) / 750 = 0.311 s,
    // about 3.2 Hz.
    EXPECT_NEAR(sent[1].PingRate, 1 / std::max(0.02, 49.75 / 750.0 + (200 - 16.5) / 750.0), 1e-3) << "one ping";
    EXPECT_EQ(processor->currentPings(), 1);
    EXPECT_EQ(sent[2].ADCDelay, 0.0f);
    EXPECT_FALSE(processor->active());
    for (int i = 0; i < 5; ++i) ping(200'000);
    // A minute is well past the update interval, so it is the inactive state and not the interval
    // that holds back a send.
    clock.advance(60'000);
    ping(200'000);
    EXPECT_EQ(sonar.sentRecords().size(), 3u) << "inactive until the algorithm is 1 again";
}

TEST_F(MultipingTest, PlaybackAndPulsesWithoutLengthsNeverChangeTheSonar) {
    for (int i = 0; i < 6; ++i) ping(200'000, MessageSourcePlayback);
    EXPECT_TRUE(sonar.sentRecords().empty());
    // Entries built from a pulse list carry no length.
    sonar.setPulse(0.0f, 50.0f);
    for (int i = 0; i < 6; ++i) ping(200'000);
    // Passing the interval rules it out as the reason why nothing was sent.
    settle(200'000);
    EXPECT_TRUE(sonar.sentRecords().empty());
    EXPECT_EQ(settings.getProcessorStatus().updates, 0);
}

TEST_F(MultipingTest, TheSectionLoadsWithinRangesAndSetsThePulseMode) {
    struct Case {
        const char* text;
        MultipingRecord expected;
        int32_t pulseMode;
    };
    // A value out of range falls back to its default and is not clamped: WatercolumnPerPing=4
    // loads as 10. Missing keys give the same defaults, and an algorithm of 2 counts as 0.
    const Case cases[] = {
        {"Algorithm=1\nWatercolumnPerPing=50\nSBPerPing=100\nUpdateInterval=30\nHysteresis=10\n",
         {1, 50, 100, 30, 10}, 1},
        {"Algorithm=2\nWatercolumnPerPing=4\nSBPerPing=251\nUpdateInterval=0\nHysteresis=100.5\n",
         {0, 10, 25, 10, 20}, 0},
        {"", {0, 10, 25, 10, 20}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = tmp.write("load" + std::to_string(n++) + ".ini", std::string("[MultipingSB]\n") + c.text);
        basics.app.setProfileName(file);
        // 7 is neither expected result, so the check fails if loading leaves the pulse mode
        // untouched.
        sonar.config.PulseMode = 7;
        settings.loadSettings();
        const MultipingRecord r = settings.get();
        EXPECT_EQ(r.Algorithm, c.expected.Algorithm) << c.text;
        EXPECT_EQ(r.WatercolumnPerPing, c.expected.WatercolumnPerPing) << c.text;
        EXPECT_EQ(r.SBPerPing, c.expected.SBPerPing) << c.text;
        EXPECT_EQ(r.UpdateInterval, c.expected.UpdateInterval) << c.text;
        EXPECT_EQ(r.Hysteresis, c.expected.Hysteresis) << c.text;
        EXPECT_EQ(sonar.config.PulseMode, c.pulseMode) << c.text;
    }
    // Saved and read back.
    settings.set({.Algorithm = 1, .WatercolumnPerPing = 12, .SBPerPing = 30, .UpdateInterval = 5, .Hysteresis = 8});
    // The profile is still the last case's empty section, which loads as the defaults 10 and 10,
    // so reading back 12 and 5 proves that the save wrote them.
    settings.saveSettings();
    settings.loadSettings();
    EXPECT_EQ(settings.get().WatercolumnPerPing, 12.0f);
    EXPECT_EQ(settings.get().UpdateInterval, 5);
}

TEST_F(MultipingTest, SetRaisesTheChangeCount) {
    const int32_t before = settings.changeCount();
    settings.set({.Algorithm = 1, .changeCount = 1000});
    // The count passed in the record is ignored: set() continues its own, so the 1000 never shows
    // up.
    EXPECT_EQ(settings.changeCount(), before + 1);
    EXPECT_EQ(settings.get().changeCount, before + 1);
    // A peer's pulse-mode change sets the algorithm alone.
    settings.set({.Algorithm = 1, .WatercolumnPerPing = 30.0f, .UpdateInterval = 4});
    settings.setAlgorithm(0);
    const MultipingRecord r = settings.get();
    EXPECT_EQ(r.Algorithm, 0);
    EXPECT_EQ(r.WatercolumnPerPing, 30.0f);
    EXPECT_EQ(r.UpdateInterval, 4);
    // Two calls of set() and one of setAlgorithm() each raise the count by one.
    EXPECT_EQ(settings.changeCount(), before + 3);
    EXPECT_EQ(r.changeCount, before + 3);
}

}  // namespace
}  // namespace qv
