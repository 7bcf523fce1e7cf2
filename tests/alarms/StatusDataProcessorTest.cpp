// The alarm processor on a displayBus: the statistics of the latest pings per slot and the
// alarm bits, evaluated at most once per snapshot read.
#include <gtest/gtest.h>

#include "tests/alarms/AlarmsFixture.h"

namespace qv {
namespace {

using test::Ping;

class AlarmProcessorTest : public test::AlarmsTest {
protected:
    void SetUp() override { monitor.start(); }

    // The alarm bits of the first ping after a snapshot read.
    uint32_t bitsOf(const Ping& p) {
        monitor.getStatusSnapshot();
        deliver(p);
        return monitor.getAlarmFlags();
    }
    bool sounding() { return monitor.getAlerterControl().sound.load() == 1; }
    // The depth alarm on, both ways: deeper than 10 m or shallower than 2 m.
    AlertSettings depthBetweenTwoAndTenMetres() {
        AlertSettings s = quietSettings();
        s.depthEnable = 1;
        s.depthLevel = 10;
        s.minDepthEnable = 1;
        s.minDepthLevel = 2;
        return s;
    }
};

TEST_F(AlarmProcessorTest, DepthAboveTheLevelOrBelowTheMinimumRaisesTheDepthBit) {
    monitor.setAlertSettings(depthBetweenTwoAndTenMetres());
    struct Case {
        int32_t depthMm;
        uint32_t bits;
    };
    for (const Case& c : {Case{10'001, AlarmDepth}, Case{10'000, 0}, Case{2'000, 0}, Case{1'999, AlarmDepth},
                          Case{5'000, 0}})
        EXPECT_EQ(bitsOf({.depthMm = c.depthMm}), c.bits) << c.depthMm << " mm";
}

// The depth alarm knows a depth by the model's rule, as the depth readout and the status line
// do: a depth they show as unknown sounds nothing, whatever the limits. A depth the ping marks
// as measured is known under every rule whatever its sign: a towfish breaking the surface
// reads a tenth of a metre above it from its pressure, and is far too shallow. The pressure
// flag alone marks no depth: the navigation merge stamps a manual depth into pings whose
// pressure is valid, and marks the depth only when it took it from the pressure.
TEST_F(AlarmProcessorTest, TheDepthAlarmKnowsTheDepthByTheModelsRule) {
    monitor.setAlertSettings(depthBetweenTwoAndTenMetres());
    using R = DepthRule;
    struct Case {
        const char* what;
        R rule;
        int32_t depthMm;
        uint16_t validity;
        uint32_t bits;
    };
    const Case cases[] = {
        {"as reported, unflagged", R::Reported, 0, 0, AlarmDepth},
        {"as reported, negative, from pressure", R::Reported, -5'000, ValidDepth, AlarmDepth},
        {"as reported, negative, unmarked", R::Reported, -5'000, 0, 0},
        {"as reported, deep", R::Reported, 12'000, 0, AlarmDepth},
        {"submerged only, at the surface", R::Submerged, 0, 0, 0},
        {"submerged only, shallow", R::Submerged, 1'000, 0, AlarmDepth},
        {"flagged only, no flag", R::Flagged, 0, 0, 0},
        {"flagged only, no flag, deep", R::Flagged, 12'000, 0, 0},
        {"flagged only, depth flag", R::Flagged, 12'000, ValidDepth, AlarmDepth},
        {"flagged only, pressure flag alone", R::Flagged, 1'000, ValidPressure, 0},
        {"flagged only, within", R::Flagged, 5'000, ValidDepth, 0},
        // Just above the surface, flagged: below the minimum of 2 m under every rule.
        {"as reported, -0.1 m, depth flag", R::Reported, -100, ValidDepth, AlarmDepth},
        {"as reported, -0.1 m, pressure flag alone", R::Reported, -100, ValidPressure, 0},
        {"submerged only, -0.1 m, depth flag", R::Submerged, -100, ValidDepth, AlarmDepth},
        {"submerged only, -0.1 m, pressure flag alone", R::Submerged, -100, ValidPressure, 0},
        {"flagged only, -0.1 m, depth flag", R::Flagged, -100, ValidDepth, AlarmDepth},
        {"flagged only, -0.1 m, pressure flag alone", R::Flagged, -100, ValidPressure, 0},
        {"submerged only, at the surface, depth flag", R::Submerged, 0, ValidDepth, AlarmDepth},
        // The survey edition with a manual depth of 0 that nobody entered: no depth, no alarm.
        {"submerged only, manual 0 with the pressure flag", R::Submerged, 0, ValidPressure, 0},
    };
    for (const Case& c : cases) {
        depthRule = c.rule;
        EXPECT_EQ(bitsOf({.depthMm = c.depthMm, .validity = c.validity}), c.bits) << c.what;
    }
}

TEST_F(AlarmProcessorTest, RollAndPitchLevelsOfZeroRaiseForAnyAngle) {
    AlertSettings s = quietSettings();
    s.rollEnable = 1;
    s.pitchEnable = 1;
    monitor.setAlertSettings(s);
    struct Case {
        int16_t roll, pitch;
        uint32_t bits;
    };
    for (const Case& c : {Case{1, 0, AlarmRoll}, Case{-1, 0, AlarmRoll}, Case{0, 1, AlarmPitch},
                          Case{0, -300, AlarmPitch}, Case{5, 5, AlarmRoll | AlarmPitch}, Case{0, 0, 0}})
        EXPECT_EQ(bitsOf({.roll = c.roll, .pitch = c.pitch}), c.bits) << c.roll << " / " << c.pitch;

    // Beyond plus or minus the level in degrees (180/32768 degree per unit).
    s.rollLevel = 10;
    monitor.setAlertSettings(s);
    EXPECT_EQ(bitsOf({.roll = 1820}), 0u) << "9.998 degrees";
    EXPECT_EQ(bitsOf({.roll = -1821}), AlarmRoll) << "-10.003 degrees";
}

TEST_F(AlarmProcessorTest, NavigationNotFreshRaisesItsBitExceptDuringPlayback) {
    AlertSettings s = quietSettings();
    s.navigationEnable = 1;
    monitor.setAlertSettings(s);
    for (int f : {0, 1, 3}) {
        freshness = f;
        EXPECT_EQ(bitsOf({}), AlarmNavigationLost) << "freshness " << f;
    }
    freshness = 2;
    EXPECT_EQ(bitsOf({}), 0u);
    freshness = 0;
    setPlayback(true);
    EXPECT_EQ(bitsOf({}), 0u) << "during playback";
    setPlayback(false);
    EXPECT_EQ(bitsOf({}), AlarmNavigationLost);
}

TEST_F(AlarmProcessorTest, DiskAtOrBelowMinDiskFreeRaisesItsBit) {
    AlertSettings s = quietSettings();
    s.diskEnable = 1;
    ASSERT_EQ(s.minDiskFree, 100);
    monitor.setAlertSettings(s);
    struct Case {
        double freeMb;
        uint32_t bits;
    };
    for (const Case& c : {Case{100.5, AlarmDiskNearlyFull}, Case{100.0, AlarmDiskNearlyFull}, Case{101.0, 0},
                          Case{0.0, AlarmDiskNearlyFull}}) {
        setFreeMegabytes(c.freeMb);
        EXPECT_EQ(bitsOf({}), c.bits) << c.freeMb << " MB";
    }
    s.minDiskFree = -1;  // a negative minimum turns the check off
    monitor.setAlertSettings(s);
    EXPECT_EQ(bitsOf({}), 0u);
}

TEST_F(AlarmProcessorTest, NothingIsEvaluatedWithoutASnapshotReadAndOnlyOncePerRead) {
    AlertSettings s = quietSettings();
    s.depthEnable = 1;
    s.depthLevel = 10;
    s.depthAudible = 1;
    monitor.setAlertSettings(s);
    for (uint32_t n = 1; n <= 3; ++n) deliver({.pingNumber = n, .depthMm = 20'000});
    EXPECT_EQ(monitor.getAlarmFlags(), 0u);
    EXPECT_FALSE(sounding());

    monitor.getStatusSnapshot();
    deliver({.pingNumber = 4, .depthMm = 20'000});
    EXPECT_EQ(monitor.getAlarmFlags(), AlarmDepth);
    EXPECT_TRUE(sounding());
    // The condition ends, but nobody read since: the bits stay as evaluated.
    deliver({.pingNumber = 5, .depthMm = 1'000});
    EXPECT_EQ(monitor.getAlarmFlags(), AlarmDepth);
    // A sample-rate read counts as a read too.
    monitor.getSampleRate(2);
    deliver({.pingNumber = 6, .depthMm = 1'000});
    EXPECT_EQ(monitor.getAlarmFlags(), 0u);
    EXPECT_FALSE(sounding()) << "the sound lasts only as long as a condition";
}

TEST_F(AlarmProcessorTest, SoundFollowsTheAudibleFlagsAndTheExternalRequest) {
    AlertSettings s = quietSettings();
    s.pitchEnable = 1;
    monitor.setAlertSettings(s);
    EXPECT_EQ(bitsOf({.pitch = 100}), AlarmPitch);
    EXPECT_FALSE(sounding()) << "not audible";

    monitor.setExternalAlarmSound(true);
    EXPECT_EQ(bitsOf({}), 0u);
    EXPECT_TRUE(sounding()) << "the main window's altitude request";
    monitor.setExternalAlarmSound(false);
    bitsOf({});
    EXPECT_FALSE(sounding());

    s.pitchAudible = 1;
    monitor.setAlertSettings(s);
    bitsOf({.pitch = 100});
    EXPECT_TRUE(sounding());
}

TEST_F(AlarmProcessorTest, NewSettingsClearTheBitsAtTheNextMessageBeforeAnyEvaluation) {
    AlertSettings s = quietSettings();
    s.rollEnable = 1;
    monitor.setAlertSettings(s);
    ASSERT_EQ(bitsOf({.roll = 50}), AlarmRoll);

    AlertSettings changed = monitor.getAlertSettings();
    const int32_t before = changed.changeCount;
    changed.rollLevel = 1;
    monitor.setAlertSettings(changed);
    EXPECT_EQ(monitor.getAlertSettingsChangeCount(), before + 1);
    EXPECT_EQ(monitor.getAlarmFlags(), AlarmRoll) << "taken at the next message";
    // Any message takes them, even one that evaluates nothing.
    deliver({.type = DataTypeMessage});
    EXPECT_EQ(monitor.getAlarmFlags(), 0u);
    EXPECT_EQ(bitsOf({.roll = 50}), 0u) << "0.27 degrees is inside the new level";
}

TEST_F(AlarmProcessorTest, EachSubsystemsChannelsUpdateTheirOwnSlots) {
    deliver({.subsystem = SubsystemSideScan1, .channel = 1, .pingNumber = 7, .sampleIntervalNs = 40'000, .peak = 900});
    StatusSnapshot snap = monitor.getStatusSnapshot();
    EXPECT_EQ(snap.pingNumber[5], 7u);
    EXPECT_EQ(snap.peakValue[5], 900u);
    EXPECT_FLOAT_EQ(snap.sampleRate[5], 25'000.0f);
    for (int slot = 0; slot < StatusSnapshot::kSlots; ++slot)
        if (slot != 5) { EXPECT_EQ(snap.pingNumber[slot], 0u) << slot; }

    struct Case {
        uint8_t subsystem, channel;
        int slot;
    };
    for (const Case& c : {Case{SubsystemSubBottom, 3, 3}, Case{SubsystemSideScan0, 0, 2}, Case{SubsystemSideScan2, 1, 7},
                          Case{SubsystemSideScan2, 57, 63}}) {
        deliver({.subsystem = c.subsystem, .channel = c.channel, .pingNumber = 42});
        EXPECT_EQ(monitor.getStatusSnapshot().pingNumber[c.slot], 42u) << int(c.subsystem) << "/" << int(c.channel);
    }
    // The peak is the unsigned 16-bit header field.
    deliver({.subsystem = SubsystemSideScan0, .pingNumber = 43, .peak = -1});
    EXPECT_EQ(monitor.getStatusSnapshot().peakValue[2], 65'535u);
}

TEST_F(AlarmProcessorTest, OtherMessagesChangeNothingAndEvaluateNothing) {
    AlertSettings s = quietSettings();
    s.depthEnable = 1;
    monitor.setAlertSettings(s);
    deliver({.subsystem = SubsystemSideScan0, .pingNumber = 1});  // takes the settings
    const StatusSnapshot before = monitor.getStatusSnapshot();
    for (const Ping& p : {Ping{.subsystem = SubsystemElements0, .pingNumber = 9, .depthMm = 50'000},
                          Ping{.subsystem = SubsystemBathyChannel1, .pingNumber = 9, .depthMm = 50'000},
                          Ping{.subsystem = SubsystemSideScan0, .pingNumber = 9, .depthMm = 50'000, .type = ShortSonarDataMessage},
                          Ping{.subsystem = SubsystemSideScan0, .pingNumber = 9, .depthMm = 50'000,
                               .bodyBytes = kSonarDataHeaderSize - 1},
                          Ping{.subsystem = SubsystemSideScan0, .pingNumber = 9, .depthMm = 50'000, .bodyBytes = 0}}) {
        deliver(p);
        const StatusSnapshot after = monitor.getStatusSnapshot();
        EXPECT_EQ(after.pingNumber, before.pingNumber);
        EXPECT_EQ(after.gapCount, before.gapCount);
        EXPECT_EQ(monitor.getAlarmFlags(), 0u) << "type " << p.type << " subsystem " << int(p.subsystem)
                                                << " body " << p.bodyBytes;
    }
    // The read counter is still waiting: the next ping of a slot evaluates.
    deliver({.subsystem = SubsystemSideScan0, .pingNumber = 2, .depthMm = 50'000});
    EXPECT_EQ(monitor.getAlarmFlags(), AlarmDepth);
}

TEST_F(AlarmProcessorTest, PingNumbersThatDoNotFollowOnCountAsGaps) {
    for (uint32_t n : {1u, 2u, 3u, 5u, 6u, 6u, 2u}) deliver({.pingNumber = n});
    EXPECT_EQ(monitor.getStatusSnapshot().gapCount, 3u) << "5 after 3, 6 again, 2 after 6";
    // Each slot follows its own numbers.
    deliver({.channel = 1, .pingNumber = 1});
    deliver({.channel = 1, .pingNumber = 2});
    deliver({.pingNumber = 3});
    EXPECT_EQ(monitor.getStatusSnapshot().gapCount, 3u);
    // The first ping of a slot counts unless it is number 1.
    deliver({.subsystem = SubsystemSideScan1, .pingNumber = 100});
    EXPECT_EQ(monitor.getStatusSnapshot().gapCount, 4u);
}

TEST_F(AlarmProcessorTest, PingPeriodStartsAtTheTimeOfDayThenSmoothsAndFollowsJumps) {
    const uint32_t t0 = 36'000'000;  // 10:00
    deliver({.pingNumber = 1, .millisecondsToday = t0});
    EXPECT_FLOAT_EQ(monitor.getStatusSnapshot().pingPeriod[2], float(t0)) << "the difference from 0";
    deliver({.pingNumber = 2, .millisecondsToday = t0 + 100});
    EXPECT_FLOAT_EQ(monitor.getStatusSnapshot().pingPeriod[2], 100.0f) << "a jump is taken at once";
    deliver({.pingNumber = 3, .millisecondsToday = t0 + 204});
    EXPECT_FLOAT_EQ(monitor.getStatusSnapshot().pingPeriod[2], 0.99f * 100 + 0.01f * 104);
    const float smoothed = monitor.getStatusSnapshot().pingPeriod[2];
    deliver({.pingNumber = 4, .millisecondsToday = t0 + 204 + 106});
    EXPECT_FLOAT_EQ(monitor.getStatusSnapshot().pingPeriod[2], 106.0f) << "more than 5 ms from " << smoothed;
    // Over midnight the time of day starts again: the period goes on as before.
    deliver({.pingNumber = 5, .millisecondsToday = 86'399'950});
    deliver({.pingNumber = 6, .millisecondsToday = 56});
    EXPECT_FLOAT_EQ(monitor.getStatusSnapshot().pingPeriod[2], 106.0f);
}

TEST_F(AlarmProcessorTest, AZeroSampleIntervalLeavesTheSlotsRate) {
    deliver({.pingNumber = 1, .sampleIntervalNs = 10'000});
    EXPECT_FLOAT_EQ(monitor.getSampleRate(2), 100'000.0f);
    deliver({.pingNumber = 2, .sampleIntervalNs = 0});
    EXPECT_FLOAT_EQ(monitor.getSampleRate(2), 100'000.0f);
    EXPECT_EQ(monitor.getStatusSnapshot().pingNumber[2], 2u) << "the rest of the ping counts";
    // Slots outside 0..63 read slot 0.
    deliver({.subsystem = SubsystemSubBottom, .sampleIntervalNs = 50'000});
    EXPECT_FLOAT_EQ(monitor.getSampleRate(64), 20'000.0f);
    EXPECT_FLOAT_EQ(monitor.getSampleRate(-1), 20'000.0f);
}

}  // namespace
}  // namespace qv
