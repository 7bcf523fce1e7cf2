// Link 0 of an embedded model with a test peer as the remote topside program, against the
// sonar stand-in: the summaries the remote sends land in this program's sonar, display,
// binning and navigation settings, its time and offsets are taken, and everything else goes
// to the sonar as it came. Short bodies and channels the records do not have change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/net/RefusalLog.h"
#include "core/bus/MessageObserver.h"
#include "core/clock/TimeStamp.h"
#include "platform/Clock.h"
#include "platform/ClockSetter.h"
#include "tests/core/topside/TopsideStack.h"

namespace qv::topside::test {
namespace {

using Msg = std::optional<standin::ReceivedMessage>;

// Counts the messages of a type on a bus.
class TypeCounter final : public MessageObserver {
public:
    explicit TypeCounter(uint16_t type) : type_(type) {}
    void process(const SonarMessage* m, int32_t source, int32_t) override {
        if (m && m->header.type == type_ && source == MessageSourceLocal) count.fetch_add(1);
    }
    std::atomic<int> count{0};

private:
    uint16_t type_;
};

class RecordingClockSetter final : public platform::ClockSetter {
public:
    bool setWallUnixMs(int64_t unixMs, std::string& error) override {
        last.store(unixMs);
        error = "Operation not permitted";
        return false;  // as without the privilege: the program clock runs free of it
    }
    std::atomic<int64_t> last{0};
};

// The remote's summary of subsystem 20: every field a value of its own.
std::vector<uint8_t> summaryOfSideScan() {
    std::vector<uint8_t> b = bodyOf(kSubsystemSummaryBodySize,
                                    {{0, 2}, {4, 20}, {20, 1}, {24, 1}, {28, 21}, {32, 3}, {36, 4}, {40, 250},
                                     {44, 1}, {208, 2}, {212, 1}, {216, 77}, {220, 2}, {224, 3}, {228, 1},
                                     {760, 1}, {764, 5}, {768, 6}});
    putFloat(b, 8, 1.5f);
    putFloat(b, 12, 40.0f);
    putFloat(b, 16, 33.0f);  // a range of 33 m
    putText(b, 48, "CW 100 kHz");
    putText(b, 128, "FM 400 kHz");
    putFloat(b, 232, 1.0f);  // the range goes out as it is: no rate division, no retardation
    putFloat(b, 236, 1.0f);
    putFloat(b, 240, 0.25f);
    putFloat(b, 244, 12.0f);
    putText(b, 248, "RemoteFile");
    putText(b, 504, "RemoteBase");
    return b;
}

class EmbeddedLinkTest : public qv::test::TempDirTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(stack.connected());
        peer = stack.peer(0);
    }
    SubsystemConfig slot(int s) const { return stack.facade->getSubsystemConfig(s); }

    // The remote topside (type 72) runs the embedded program of type 69 beside the sonar.
    TopsideStack stack{tmp, {.systemType = 69, .sonarType = 47}};
    std::unique_ptr<TopsidePeer> peer;
};

// The program clock moves only when the test moves it (for the lines said once a minute);
// first, so that the stack runs on it.
struct StillClock {
    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
};
class EmbeddedLinkOnFakeTimeTest : public StillClock, public EmbeddedLinkTest {};

TEST_F(EmbeddedLinkTest, TheRemotesSummaryBecomesTheSlotsSettingsAndReachesTheSonar) {
    EXPECT_FALSE(peer->ask(SubsystemSummaryMessage, CommandSet, summaryOfSideScan(), {.subsystem = 20}));
    const SubsystemConfig c = slot(1);
    EXPECT_FLOAT_EQ(c.ADCDelay, 1.5f);
    EXPECT_FLOAT_EQ(c.ADCDepth, 40.0f);
    EXPECT_FLOAT_EQ(c.PingRate, 33.0f);
    EXPECT_EQ(c.RangeOrRate, 1);
    EXPECT_EQ(c.SonarOn, 1);
    EXPECT_EQ(c.InternalCouplingDecimator, 3);
    EXPECT_EQ(c.ExternalCouplingDecimator, 4);
    EXPECT_EQ(c.ExternalCouplingDelay, 250);
    EXPECT_EQ(c.Trigger, 1);
    EXPECT_EQ(std::string(fixedText(c.Pulse)), "CW 100 kHz");
    EXPECT_EQ(std::string(fixedText(c.AlternatePulse)), "FM 400 kHz");
    EXPECT_EQ(c.DataType, 2);
    EXPECT_EQ(c.PulseMode, 1);
    EXPECT_EQ(c.DirectPath, 77);
    EXPECT_EQ(c.MultiPulseLimit, 2);
    EXPECT_EQ(c.AutoPulseLimit, 3);
    EXPECT_EQ(c.manualPulseOverride, 1);
    EXPECT_FLOAT_EQ(c.PingRateDivisor, 1.0f);
    EXPECT_FLOAT_EQ(c.RetardationFactor, 1.0f);
    EXPECT_FLOAT_EQ(c.CalibrationOffset, 0.25f);
    EXPECT_FLOAT_EQ(c.CalibrationRegion, 12.0f);
    EXPECT_EQ(std::string(fixedText(c.RemoteFileName)), "RemoteFile");
    EXPECT_EQ(std::string(fixedText(c.RemoteBaseName)), "RemoteBase");
    EXPECT_EQ(c.ExtendedMode, 1);
    EXPECT_EQ(c.AuxChannelCommand, 5);
    EXPECT_EQ(c.OptionTrigger, 6);
    const TriggerSelection t = stack.facade->getSelectedSubsystem();
    EXPECT_EQ(t.TriggerMaster, 21);
    EXPECT_EQ(t.ExternalTrigger, 1);
    EXPECT_EQ(t.AutoTriggering, 1);  // kept
    EXPECT_TRUE(waitUntil([&] { return stack.sonarLastWord(RangeMessage, 20) == 33000; }));

    // Anything but a summary of one subsystem's settings, and a short one, change nothing.
    std::vector<uint8_t> other = summaryOfSideScan();
    std::memcpy(other.data(), "\x03\0\0\0", 4);
    putFloat(other, 16, 50.0f);
    EXPECT_FALSE(peer->ask(SubsystemSummaryMessage, CommandSet, other, {.subsystem = 20}));
    std::vector<uint8_t> shortSummary = summaryOfSideScan();
    putFloat(shortSummary, 16, 60.0f);
    shortSummary.resize(EmbeddedTopsideCommands::kSummaryFieldsEnd - 1);
    EXPECT_FALSE(peer->ask(SubsystemSummaryMessage, CommandSet, shortSummary, {.subsystem = 20}));
    EXPECT_FLOAT_EQ(slot(1).PingRate, 33.0f);
}

TEST_F(EmbeddedLinkTest, BathymetryBinningTrackingAndNavigationOfTheRemote) {
    // The parameter record: its TVG goes to the bathymetry display channel of the frequency.
    std::vector<uint8_t> parameters = bodyOf(kBathyProcessingStateBodySize);
    parameters[EmbeddedTopsideCommands::kTvgAt] = 14;
    parameters[0] = 0xA5;
    EXPECT_FALSE(peer->ask(BathyProcessingStateMessage, CommandSet, parameters));
    const int channel = EmbeddedTopsideCommands::bathyDisplayChannel(stack.app().bathyFrequency);
    EXPECT_EQ(channel, 2);
    EXPECT_EQ(stack.display.channel(channel).tvg, 14);
    EXPECT_EQ(stack.display.channel(channel).tvg2, 14);
    EXPECT_EQ(stack.bathymetry.state().taken, parameters);
    // The same TVG again: the display is left alone, the parameters are taken.
    parameters[0] = 0x5A;
    EXPECT_FALSE(peer->ask(BathyProcessingStateMessage, CommandSet, parameters));
    EXPECT_EQ(stack.display.channel(channel).changes, 1);
    EXPECT_EQ(stack.bathymetry.state().taken, parameters);

    BathyBinningSettingsBody binning{};
    binning.binningMethod = 2;
    binning.distanceBinSize = 0.5f;
    binning.angleBinSize = 1.0f;
    std::vector<uint8_t> binningBody(kBathyBinningSettingsBodySize, 0);
    std::memcpy(binningBody.data(), &binning, sizeof binning);
    EXPECT_FALSE(peer->ask(BathyBinningSettingsMessage, CommandSet, binningBody));
    EXPECT_EQ(stack.binning.binningMethod.load(), 2);
    EXPECT_FLOAT_EQ(stack.binning.distanceBinSize.load(), 0.5f);

    std::vector<uint8_t> track = bodyOf(kDisplayTrackStateBodySize, {{8, 2}});
    putFloat(track, 0, -12.0f);
    putFloat(track, 4, 3.5f);
    EXPECT_FALSE(peer->ask(DisplayTrackStateMessage, CommandSet, track));
    EXPECT_EQ(stack.general().TrackSource.load(), 2);
    EXPECT_EQ(stack.general().remoteTrackLock.load(), 1);
    for (int c = 0; c < 5; ++c) {
        EXPECT_FLOAT_EQ(stack.display.channel(c).holdoff, 3.5f) << c;
        EXPECT_FLOAT_EQ(stack.display.channel(c).trackThreshold, c < 2 ? -12.0f : 0.0f) << c;
    }

    std::vector<uint8_t> navigation = bodyOf(kNavigationOverrideBodySize, {{0, 3}});
    putFloat(navigation, 4, 1490.0f);
    putFloat(navigation, 8, 12.5f);
    putFloat(navigation, 12, 4.0f);
    EXPECT_FALSE(peer->ask(NavigationOverrideMessage, CommandSet, navigation));
    EXPECT_FLOAT_EQ(stack.general().WaterSoundSpeed.load(), 1490.0f);
    EXPECT_EQ(stack.general().SpeedOverride.load(), 1);
    EXPECT_EQ(stack.general().AltitudeOverride.load(), 1);
    EXPECT_FLOAT_EQ(stack.general().ManualBottom.load(), 12.5f);
    EXPECT_FLOAT_EQ(stack.general().ManualSpeed.load(), 4.0f);

    // Short bodies change nothing.
    track.resize(8);
    putFloat(track, 0, 9.0f);
    EXPECT_FALSE(peer->ask(DisplayTrackStateMessage, CommandSet, track));
    navigation.resize(20);
    putFloat(navigation, 4, 1510.0f);
    EXPECT_FALSE(peer->ask(NavigationOverrideMessage, CommandSet, navigation));
    parameters.resize(kBathyProcessingStateBodySize - 1);
    parameters[EmbeddedTopsideCommands::kTvgAt] = 30;
    EXPECT_FALSE(peer->ask(BathyProcessingStateMessage, CommandSet, parameters));
    EXPECT_FLOAT_EQ(stack.display.channel(0).trackThreshold, -12.0f);
    EXPECT_FLOAT_EQ(stack.general().WaterSoundSpeed.load(), 1490.0f);
    EXPECT_EQ(stack.display.channel(channel).tvg, 14);
    EXPECT_EQ(stack.bathymetry.state().taken.size(), kBathyProcessingStateBodySize);
}

// The remote's numbers meet the ranges the same values have in a settings file: one outside
// (no number, an infinity, beyond its key's row) keeps the value in force, the others are
// taken, and one line per message names what was kept (a minute apart for one kind).
TEST_F(EmbeddedLinkOnFakeTimeTest, NumbersOutsideTheirSettingsRangesKeepTheValuesInForceAndAreNamed) {
    ASSERT_FALSE(peer->ask(SubsystemSummaryMessage, CommandSet, summaryOfSideScan(), {.subsystem = 20}));
    const SubsystemConfig inForce = slot(1);
    std::vector<uint8_t> summary = summaryOfSideScan();
    putFloat(summary, 8, std::nanf(""));     // ADCDelay
    putFloat(summary, 12, 20.0f);            // ADCDepth: taken
    putFloat(summary, 16, 1e30f);            // a range beyond 1500 m
    putWord(summary, 28, 99);                // no trigger master
    putWord(summary, 32, 0);                 // InternalCouplingDecimator below 1
    putFloat(summary, 236, 0.0f);            // RetardationFactor
    putFloat(summary, 244, -INFINITY);       // CalibrationRegion
    EXPECT_FALSE(peer->ask(SubsystemSummaryMessage, CommandSet, summary, {.subsystem = 20}));
    const SubsystemConfig c = slot(1);
    EXPECT_FLOAT_EQ(c.ADCDelay, inForce.ADCDelay);
    EXPECT_FLOAT_EQ(c.ADCDepth, 20.0f);
    EXPECT_FLOAT_EQ(c.PingRate, inForce.PingRate);
    EXPECT_EQ(c.InternalCouplingDecimator, inForce.InternalCouplingDecimator);
    EXPECT_FLOAT_EQ(c.RetardationFactor, inForce.RetardationFactor);
    EXPECT_FLOAT_EQ(c.CalibrationRegion, inForce.CalibrationRegion);
    EXPECT_EQ(stack.facade->getSelectedSubsystem().TriggerMaster, 21);

    std::vector<uint8_t> track = bodyOf(kDisplayTrackStateBodySize, {{8, 2}});
    putFloat(track, 0, -12.0f);
    putFloat(track, 4, 3.5f);
    EXPECT_FALSE(peer->ask(DisplayTrackStateMessage, CommandSet, track));
    putFloat(track, 0, std::nanf(""));
    putFloat(track, 4, 1e30f);
    EXPECT_FALSE(peer->ask(DisplayTrackStateMessage, CommandSet, track));
    clock.advance(net::RefusalLog::kQuietMs);
    putFloat(track, 0, -10.0f);  // taken
    EXPECT_FALSE(peer->ask(DisplayTrackStateMessage, CommandSet, track));
    for (int ch = 0; ch < 5; ++ch) {
        EXPECT_FLOAT_EQ(stack.display.channel(ch).holdoff, 3.5f) << ch;
        if (ch < 2) {
            EXPECT_FLOAT_EQ(stack.display.channel(ch).trackThreshold, -10.0f) << ch;
        }
    }

    std::vector<uint8_t> navigation = bodyOf(kNavigationOverrideBodySize, {{0, 3}});
    putFloat(navigation, 4, INFINITY);
    putFloat(navigation, 8, 12.5f);
    putFloat(navigation, 12, -1.0f);
    EXPECT_FALSE(peer->ask(NavigationOverrideMessage, CommandSet, navigation));
    EXPECT_FLOAT_EQ(stack.general().WaterSoundSpeed.load(), 1500.0f);
    EXPECT_FLOAT_EQ(stack.general().ManualBottom.load(), 12.5f);
    EXPECT_FLOAT_EQ(stack.general().ManualSpeed.load(), 0.0f);

    const std::vector<std::string> told = stack.told();
    ASSERT_EQ(told.size(), 4u);
    for (const char* named : {"for subsystem 20 holds", "TriggerMaster 99 (outside 0, 20, 21, 22: 21 kept)",
                              "ADCDelay nan", "PingRate 1e+30 (outside 5..1500", "InternalCouplingDecimator 0",
                              "RetardationFactor 0 (outside 1..4: 1 kept)", "CalibrationRegion -inf"})
        EXPECT_NE(told[0].find(named), std::string::npos) << named << "\n" << told[0];
    EXPECT_EQ(told[0].find("ADCDepth"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("TrackThreshold nan"), std::string::npos) << told[1];
    EXPECT_NE(told[1].find("Holdoff 1e+30 (outside 0..6000: the values in force kept)"), std::string::npos) << told[1];
    EXPECT_NE(told[2].find("Holdoff 1e+30"), std::string::npos) << told[2];
    EXPECT_EQ(told[2].find("TrackThreshold"), std::string::npos) << told[2];
    EXPECT_NE(told[3].find("WaterSoundSpeed inf (outside 1400..1700: 1500 kept)"), std::string::npos) << told[3];
    EXPECT_NE(told[3].find("ManualSpeed -1"), std::string::npos) << told[3];
}

// A remote that sends numbers outside their ranges by the hundred is named once a minute per
// kind of record, the messages held back counted into the next line of that kind.
TEST_F(EmbeddedLinkOnFakeTimeTest, HeldNumbersAreNamedOnceAMinutePerKindOfRecord) {
    std::vector<uint8_t> summary = summaryOfSideScan();
    putFloat(summary, 8, std::nanf(""));  // ADCDelay
    std::vector<uint8_t> track = bodyOf(kDisplayTrackStateBodySize, {{8, 2}});
    putFloat(track, 0, std::nanf(""));
    putFloat(track, 4, 3.5f);
    std::vector<uint8_t> navigation = bodyOf(kNavigationOverrideBodySize, {{0, 3}});
    putFloat(navigation, 4, INFINITY);
    struct Kind {
        uint16_t type;
        const std::vector<uint8_t>* body;
        const char* line;  // how its lines begin
    } kinds[] = {
        {SubsystemSummaryMessage, &summary, "quorvane: the sonar summary a topside peer sent for subsystem 20 holds"},
        {DisplayTrackStateMessage, &track, "quorvane: the bottom tracking a topside peer sent holds"},
        {NavigationOverrideMessage, &navigation, "quorvane: the navigation override a topside peer sent holds"},
    };
    const auto send = [&](int times) {
        for (int i = 0; i < times; ++i)
            for (const Kind& k : kinds) peer->send(PeerPort::Command, k.type, CommandSet, *k.body, {.subsystem = 20});
        // Everything sent before it was handled once the keep-alive behind it is answered.
        EXPECT_FALSE(peer->ask(VehicleConnectMessage, CommandSet));
    };
    send(20);
    std::vector<std::string> told = stack.told();
    ASSERT_EQ(told.size(), std::size(kinds));
    for (size_t i = 0; i < told.size(); ++i) {
        EXPECT_EQ(told[i].rfind(kinds[i].line, 0), 0u) << told[i];
        EXPECT_EQ(told[i].find("more since the last line"), std::string::npos) << told[i];
    }

    clock.advance(net::RefusalLog::kQuietMs - 1);
    send(1);
    EXPECT_EQ(stack.told().size(), std::size(kinds));
    clock.advance(1);
    send(1);
    told = stack.told();
    ASSERT_EQ(told.size(), 2 * std::size(kinds));
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const std::string& line = told[std::size(kinds) + i];
        EXPECT_EQ(line.rfind(kinds[i].line, 0), 0u) << line;
        EXPECT_NE(line.find("(20 more since the last line)"), std::string::npos) << line;
    }
}

TEST_F(EmbeddedLinkTest, TheRemotesTimeIsTakenWhenItIsTheReference) {
    RecordingClockSetter setter;
    platform::setClockSetter(&setter);
    struct Restore {
        ~Restore() { platform::setClockSetter(nullptr); }
    } restore;
    const int64_t someTick = 1'000'000;
    auto programTimeMs = [&] { return stack.clock().programTimeFromTick(someTick).toUnixMs(); };

    // Any other reference: the offset is only counted.
    stack.syncSource().setSource(1);
    int64_t before = programTimeMs();
    EXPECT_FALSE(peer->askWord(TimeOffsetMessage, CommandSet, -20));
    EXPECT_EQ(programTimeMs(), before);
    EXPECT_EQ(stack.sync().statistics().topsideOffsets, 1);
    EXPECT_EQ(stack.sync().statistics().topsideOffset, -20);

    // The topside as the reference: the program clock is slewed, 20 ms later.
    stack.syncSource().setSource(2);
    before = programTimeMs();
    EXPECT_FALSE(peer->askWord(TimeOffsetMessage, CommandSet, -20));
    EXPECT_EQ(programTimeMs(), before + 20);
    const Msg refused = peer->ask(TimeOffsetMessage, CommandGet, {}, {.subsystem = 20});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->commandType(), CommandNotice);
    EXPECT_EQ(refused->type(), TimeOffsetMessage);
    EXPECT_EQ(subsystemOf(*refused), 20);
    EXPECT_EQ(wordOf(*refused), 1);

    // Its time goes to the computer clock; without the privilege the program clock takes it.
    std::vector<uint8_t> time(kTimeStampBytes);
    const TimeStamp remote{1'800'000'000, 250};
    encodeTimeStamp(remote, std::span<uint8_t, kTimeStampBytes>(time.data(), kTimeStampBytes));
    EXPECT_FALSE(peer->ask(TimeSyncMessage, CommandSet, time));
    EXPECT_EQ(setter.last.load(), remote.toUnixMs());
    EXPECT_EQ(stack.sync().statistics().topsideSets, 1);
    EXPECT_TRUE(stack.clock().freeRunning());
    // A short time is no time.
    EXPECT_FALSE(peer->ask(TimeSyncMessage, CommandSet, std::vector<uint8_t>(4, 1)));
    EXPECT_EQ(stack.sync().statistics().topsideSets, 1);

    const Msg answer = peer->ask(TimeSyncMessage, CommandGet, {}, {.sequence = 9});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->commandType(), CommandReply);
    EXPECT_EQ(answer->bytes.size(), 24u);
    EXPECT_EQ(answer->sequence(), 9);
    EXPECT_EQ(answer->session(), 1);
    EXPECT_GE(int64_t{wordOf(*answer)}, remote.seconds);
    EXPECT_EQ(stack.sync().statistics().topsideQueries, 1);
}

TEST_F(EmbeddedLinkTest, EverythingElseGoesToTheSonarAsItCame) {
    TypeCounter sentences(NmeaTextMessage);
    stack.network->sonarInputBus().addObserver(&sentences);

    const std::vector<uint8_t> range = standin::wireMessage(RangeMessage, CommandSet, bodyOf(4, {{0, 45000}}),
                                                            {.session = SessionSonarCommand, .subsystem = 21,
                                                             .sequence = 5});
    peer->sendRaw(PeerPort::Command, range);
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& m : stack.sonar.received(standin::SonarPort::Command))
            if (m.bytes == range) return true;
        return false;
    })) << "the range did not reach the sonar unchanged";

    // The sonar answers a forwarded query; its reply comes back to the remote.
    peer->send(PeerPort::Command, SonarIdentityMessage, CommandGet, {}, {.session = 7});
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& m : peer->received(PeerPort::Command))
            if (m.type() == SonarIdentityMessage && m.session() == 7 && m.commandType() == CommandReply) return true;
        return false;
    }));

    std::vector<uint8_t> sentence = bodyOf(kSerialTextPrefixSize);
    const std::string text = "$GPGGA,120000.00,5000.0000,N,00100.0000,W,1,08,1.0,10.0,M,0.0,M,,*00\r\n";
    sentence.insert(sentence.end(), text.begin(), text.end());
    EXPECT_FALSE(peer->ask(NmeaTextMessage, CommandReply, sentence));
    EXPECT_TRUE(waitUntil([&] { return sentences.count.load() == 1; }));
    EXPECT_EQ(stack.sonarReceived(NmeaTextMessage), 0u);
    EXPECT_FALSE(peer->ask(VehicleConnectMessage, CommandSet));
    EXPECT_EQ(stack.sonarReceived(VehicleConnectMessage), 0u);
    stack.network->sonarInputBus().removeObserver(&sentences);
}

TEST_F(EmbeddedLinkTest, PowerAndCalibrationAreAppliedThenForwarded) {
    stack.facade->changeSlot(1, [](SubsystemConfig& c) { c.Transducers = 2; });
    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 500, {.subsystem = 20, .channel = 1}));
    EXPECT_FLOAT_EQ(slot(1).PulsePower[0], 50.0f);
    EXPECT_FLOAT_EQ(slot(1).PulsePower[1], 50.0f);
    ASSERT_TRUE(waitUntil([&] { return stack.sonarReceived(PulsePowerMessage, 20) > 0; }));

    // Out of range or short: not applied here, forwarded all the same.
    const size_t forwarded = stack.sonarReceived(PulsePowerMessage, 20);
    EXPECT_FALSE(peer->askWord(PulsePowerMessage, CommandSet, 1001, {.subsystem = 20}));
    EXPECT_FALSE(peer->ask(PulsePowerMessage, CommandSet, bodyOf(2), {.subsystem = 20}));
    EXPECT_FLOAT_EQ(slot(1).PulsePower[0], 50.0f);
    EXPECT_TRUE(waitUntil([&] { return stack.sonarReceived(PulsePowerMessage, 20) >= forwarded + 2; }));

    EXPECT_FALSE(peer->askWord(PulseCalibrationMessage, CommandSet, 1234, {.subsystem = 20, .channel = 11}));
    EXPECT_EQ(slot(1).CalibrationValue[11], 1234);
    // Channel 12 and above have no place in the record: nothing stored, still forwarded.
    const SubsystemConfig before = slot(1);
    EXPECT_FALSE(peer->askWord(PulseCalibrationMessage, CommandSet, 4321, {.subsystem = 20, .channel = 12}));
    EXPECT_FALSE(peer->askWord(PulseCalibrationMessage, CommandSet, 4321, {.subsystem = 20, .channel = 255}));
    const SubsystemConfig after = slot(1);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_TRUE(waitUntil([&] { return stack.sonarReceived(PulseCalibrationMessage, 20) >= 3; }));

    peer->sendWord(PeerPort::Command, KeepAliveMessage, CommandGet, 7, {.sequence = 3});
    EXPECT_TRUE(waitUntil([&] {
        for (const auto& m : peer->received(PeerPort::Command))
            if (m.type() == KeepAliveMessage && wordOf(m) == 7 && m.sequence() == 3 && m.session() == 1) return true;
        return false;
    }));
}

}  // namespace
}  // namespace qv::topside::test
