// The stand-in's sonar state: replies to every query the program sends, commands applied.

#include <gtest/gtest.h>

#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessageHeader.h"
#include "standins/sonar/SonarModel.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"

namespace qv::standin {
namespace {

// Copies the header out instead of casting the pointer, so the buffer's alignment doesn't matter.
// The copy length is fixed: the caller must pass at least a whole header.
SonarMessageHeader headerOf(const std::vector<std::uint8_t>& bytes) {
    SonarMessageHeader h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    return h;
}

// Puts one message straight through the model, with no sockets, and hands back its single reply.
// The checks here are EXPECTs, so a query with no reply records a failure and still returns, with
// an empty vector.
std::vector<std::uint8_t> one(SonarModel& model, std::uint16_t type, std::uint8_t commandType,
                              std::uint8_t subsystem = 0, std::uint8_t channel = 0,
                              std::vector<std::uint8_t> body = {}, std::uint8_t session = 250) {
    auto replies = model.handle(ReceivedMessage{
        wireMessage(type, commandType, body, {.session = session, .subsystem = subsystem, .channel = channel})});
    // A set must draw no reply. The empty result holds no header, so callers drop it and look at
    // the effect through a later query.
    if (commandType == CommandSet) {
        EXPECT_TRUE(replies.empty()) << type;
        return {};
    }
    EXPECT_EQ(replies.size(), 1u) << type;
    return replies.empty() ? std::vector<std::uint8_t>{} : replies[0];
}

// Makes a four-byte body in the host's byte order, which wordAt reads back the same way.
std::vector<std::uint8_t> word(std::int32_t v) {
    std::vector<std::uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// The offset counts from the start of the body, not of the message. Nothing checks the length, so
// the reply must reach at least four bytes past that offset.
std::int32_t wordAt(const std::vector<std::uint8_t>& message, std::size_t offset = 0) {
    std::int32_t v = 0;
    std::memcpy(&v, message.data() + kMessageHeaderSize + offset, 4);
    return v;
}

TEST(SonarModelTest, EveryQueryIsAnsweredWithItsOwnTypeSubsystemChannelAndSession) {
    // Port 3 starts in state 1, which the last check of this test finds again in the system info
    // reply.
    SonarModel model({.sonarType = 38, .serialPorts = {{3, 1}}});
    struct Case {
        std::uint16_t type;
        std::uint8_t subsystem;
        std::uint32_t bodySize;  // 0: not checked
    };
    // The system info size is a 64-byte start, three records of 792 bytes and 64 bytes for the one
    // serial port: 2504. A second port would add another 64.
    const Case cases[] = {
        {SystemTableMessage, 102, 5856}, {SystemInfoMessage, 0, 64 + 3 * 792 + 64},
        {ArrayChoicesMessage, 0, 2 * 364}, {SonarIdentityMessage, 0, 256},
        {HeaveInversionMessage, 0, 4}, {OnePpsEdgeMessage, 0, 4},
        {PulseListMessage, 20, 2 * 360}, {PulseTableMessage, 21, 2 * 616},
        {PingRateMessage, 20, 4}, {AdcRateMessage, 20, 4},
        {SonarHealthMessage, 0, 100}, {ExtendedStatusMessage, 0, 0},
        {ArrayInfoMessage, 20, 144}, {ArrayCalibrationMessage, 20, 136},
    };
    for (const Case& k : cases) {
        // Channel 1 and session 7 differ from the helper's defaults, so a reply that filled in
        // fixed values instead of echoing the request would show.
        auto reply = one(model, k.type, CommandGet, k.subsystem, 1, {}, 7);
        ASSERT_GE(reply.size(), kMessageHeaderSize) << k.type;
        SonarMessageHeader h = headerOf(reply);
        EXPECT_EQ(h.type, k.type);
        EXPECT_EQ(h.commandType, CommandReply);
        EXPECT_EQ(h.subsystem, k.subsystem);
        EXPECT_EQ(h.channel, 1);
        // The pulse list and table go with the sonar session only.
        const bool pulses = k.type == PulseListMessage || k.type == PulseTableMessage;
        // Asked by session 7, these two still come back under 250, while the other replies carry
        // the asker's session.
        EXPECT_EQ(h.session, pulses ? 250 : 7) << k.type;
        if (k.bodySize) { EXPECT_EQ(h.bodySize, k.bodySize) << k.type; }
        EXPECT_EQ(h.bodySize + kMessageHeaderSize, reply.size());
    }
    // The health reply: zeros until a test sets the block, then its fields at their offsets.
    auto health = one(model, SonarHealthMessage, CommandGet);
    for (std::size_t at = 0; at < 100; at += 4) EXPECT_EQ(wordAt(health, at), 0) << at;
    // This is a reference into the model's live options: what is written here shows in the next
    // query, with no new model needed.
    StandinHealth& set = model.options().health;
    set.overflowCount = 9;
    set.serviceFlagsA = 0x24;
    set.serviceFlagsB = 0x11;
    set.temperatureState = 3;
    set.timeStatus = 0x84;
    set.temperature = 70001;
    set.supplyVoltage = 24000;
    set.portStates[7] = 0x9C;
    set.faultFlags = 0x41;
    set.activityCount = 77;
    health = one(model, SonarHealthMessage, CommandGet);
    EXPECT_EQ(wordAt(health, 0), 9);
    EXPECT_EQ(wordAt(health, 32), 77);
    // Two fields share this word: flags A sit at its low end (0x24) and flags B in its top byte
    // (0x11).
    EXPECT_EQ(wordAt(health, 36), 0x11'00'00'24);
    // The temperature state is the low byte (3) and the time status the byte above it (0x84).
    EXPECT_EQ(wordAt(health, 40), 0x84'03);
    EXPECT_EQ(wordAt(health, 48), 70001);
    EXPECT_EQ(wordAt(health, 52), 24000);
    // Read as a single byte: entry 7 lies at 75, directly before the fault flags at 76.
    EXPECT_EQ(health[kMessageHeaderSize + 75], 0x9C);
    EXPECT_EQ(wordAt(health, 76), 0x41);

    auto info = one(model, SystemInfoMessage, CommandGet);
    EXPECT_EQ(wordAt(info), 38);
    EXPECT_EQ(wordAt(info, 12), 3);
    // The second record starts at 64 + 792 = 856, and its first word is the subsystem number.
    EXPECT_EQ(wordAt(info, 64 + 792), 20);
    EXPECT_EQ(wordAt(info, 64 + 3 * 792 + 12), 1);  // serial port 3 waits for its settings
}

TEST(SonarModelTest, TheArrayRecordsAreTheBodiesATestGave) {
    SonarModelOptions options;
    options.arrayInformation.assign(128, 7);
    // The index is the channel: the query for channel 1 gets these 140 bytes, while channel 0
    // falls back to the model's own 136.
    options.arrayCalibration[1].assign(140, 9);
    SonarModel model(options);
    auto info = one(model, ArrayInfoMessage, CommandGet, 20, 0);
    EXPECT_EQ(headerOf(info).bodySize, 128u);
    EXPECT_EQ(info.back(), 7);
    auto starboard = one(model, ArrayCalibrationMessage, CommandGet, 20, 1);
    EXPECT_EQ(headerOf(starboard).bodySize, 140u);
    EXPECT_EQ(starboard.back(), 9);
    EXPECT_EQ(headerOf(one(model, ArrayCalibrationMessage, CommandGet, 20, 0)).bodySize, 136u) << "none given";
    // Bodies are looked up when the query comes, so one given after construction replaces the
    // default.
    model.options().arrayCalibration[0].assign(150, 1);
    EXPECT_EQ(headerOf(one(model, ArrayCalibrationMessage, CommandGet, 20, 0)).bodySize, 150u);
}

TEST(SonarModelTest, CommandsChangeWhatTheQueriesAndThePingsShow) {
    SonarModel model;
    EXPECT_FALSE(model.pingOn(20));
    // The range sets the pace: 150'000 gives 200 ms between pings, which is 5 a second, reported
    // in thousandths as 5000.
    one(model, RangeMessage, CommandSet, 20, 0, word(150'000));
    EXPECT_EQ(model.intervalMs(20), 200u);
    EXPECT_EQ(wordAt(one(model, PingRateMessage, CommandGet, 20)), 5000);  // 5 Hz
    // The rate also works the other way: 4000 thousandths is 4 pings a second, so 1000 / 4 = 250
    // ms. It is set on subsystem 0, apart from the range set on 20.
    one(model, PingRateMessage, CommandSet, 0, 0, word(4000));
    EXPECT_EQ(model.intervalMs(0), 250u);
    EXPECT_EQ(wordAt(one(model, PingRateMessage, CommandGet, 0)), 4000);
    one(model, PingEnableMessage, CommandSet, 20, 0, word(1));
    EXPECT_TRUE(model.pingOn(20));
    std::vector<std::uint8_t> window(16, 0);
    std::uint32_t w[4] = {0x00010001, 10, 3000, 6000};
    std::memcpy(window.data(), w, 16);
    one(model, SampleCountMessage, CommandSet, 20, 0, window);
    // The pair is the second and third of the four words sent.
    EXPECT_EQ(model.sampleWindow(20), std::make_pair(10u, 3000u));

    one(model, HeaveInversionMessage, CommandSet, 0, 0, word(1));
    EXPECT_EQ(wordAt(one(model, HeaveInversionMessage, CommandGet)), 1);
    one(model, OnePpsEdgeMessage, CommandSet, 0, 0, word(7));  // not an edge: ignored
    EXPECT_EQ(wordAt(one(model, OnePpsEdgeMessage, CommandGet)), 1);

    // Any other set is answered back as it was given.
    one(model, PulseCalibrationMessage, CommandSet, 0, 1, word(-12));
    // Kept sets are found by type, subsystem and channel together: channel 1 gives back -12, while
    // channel 0, never set, answers with a bare header.
    EXPECT_EQ(wordAt(one(model, PulseCalibrationMessage, CommandGet, 0, 1)), -12);
    EXPECT_EQ(headerOf(one(model, PulseCalibrationMessage, CommandGet, 0, 0)).bodySize, 0u);
    EXPECT_EQ(model.lastSet(PulseCalibrationMessage, 0, 1), word(-12));

    // Replies and notices from elsewhere change nothing and get no answer.
    EXPECT_TRUE(model.handle(ReceivedMessage{wireMessage(PingEnableMessage, CommandReply, word(0),
                                                         {.subsystem = 20})}).empty());
    // The message above carried a 0, which as a set would have turned the pings off. It goes to
    // handle directly because the helper expects one reply to anything that isn't a set.
    EXPECT_TRUE(model.pingOn(20));
}

// Both values are empty until set, so a caller can tell "never commanded" from a commanded zero.
// Setting 21 leaves 20 empty.
TEST(SonarModelTest, KeepsEachSubsystemsTriggerCouplingAndMode) {
    SonarModel model;
    EXPECT_FALSE(model.coupling(21).has_value());
    EXPECT_FALSE(model.triggerMode(21).has_value());
    std::vector<std::uint8_t> coupling(12);
    const std::int32_t words[3] = {20, 3, 0};
    std::memcpy(coupling.data(), words, sizeof words);
    one(model, CouplingMessage, CommandSet, 21, 0, coupling);
    one(model, TriggerModeMessage, CommandSet, 21, 0, word(2));
    EXPECT_EQ(model.coupling(21), (StandinCoupling{20, 3, 0}));
    EXPECT_EQ(model.triggerMode(21), 2);
    EXPECT_FALSE(model.coupling(20).has_value());
    // A coupling is three words, 12 bytes; these 8 hold only two.
    one(model, CouplingMessage, CommandSet, 20, 0, std::vector<std::uint8_t>(8));  // short: kept out
    EXPECT_FALSE(model.coupling(20).has_value());
}

TEST(SonarModelTest, SerialPortSettingsEndTheWait) {
    SonarModel model({.serialPorts = {{2, 1}, {4, 1}}});
    // The record as the program sends it back: marked sent, with a new baud and the enabled flag.
    std::vector<std::uint8_t> record(64, 0);
    // The words land at offsets 0, 4, 8, 12 and 16 of the record: the port, then among others the
    // baud at 8, the state at 12 and the flags at 16, where the checks below read them.
    const std::int32_t fields[5] = {4, 2, 19200, 3, 0x10};
    std::memcpy(record.data(), fields, sizeof fields);
    record[20] = 1;
    one(model, SonarSerialConfigMessage, CommandSet, 100, 4, record);
    auto info = one(model, SystemInfoMessage, CommandGet);
    // Serial port records follow the three subsystem records, at 64 + 2376 = 2440. Port 2 comes
    // first and port 4 is 64 bytes on, in the order the options list them.
    const std::size_t first = 64 + 3 * 792;
    // Port 2 still waits: settings for port 4 end only that port's wait.
    EXPECT_EQ(wordAt(info, first + 12), 1);
    EXPECT_EQ(wordAt(info, first + 64 + 12), 3);
    EXPECT_EQ(wordAt(info, first + 64 + 8), 19200);
    EXPECT_EQ(wordAt(info, first + 64 + 16), 0x10);
    // A short body only ends the wait.
    one(model, SonarSerialConfigMessage, CommandSet, 100, 2, std::vector<std::uint8_t>(8, 0));
    // The body was zeros, so the message's channel, 2, is what named the port.
    EXPECT_EQ(wordAt(one(model, SystemInfoMessage, CommandGet), first + 12), 3);
}

}  // namespace
}  // namespace qv::standin

namespace qv::standin {
namespace {

// The choices carry their configuration bytes and the active flag; the selection that carries
// a choice's bytes makes it the active one. An older sonar leaves the heave and one-PPS
// queries unanswered.
TEST(SonarModelTest, ArraySelectionActivatesTheChoiceWhoseBytesArrived) {
    SonarModel model({.activeArrayChoice = 0});
    // Asks afresh on each call, so it shows the state after the latest selection. The flag is at
    // 356 in each 364-byte choice, so the second one is at 720.
    auto activeFlags = [&] {
        const auto reply = one(model, ArrayChoicesMessage, CommandGet);
        return std::pair{wordAt(reply, 356), wordAt(reply, 364 + 356)};
    };
    const auto reply = one(model, ArrayChoicesMessage, CommandGet);
    // A choice's 256 configuration bytes run from 100 to 355, right up to its active flag.
    EXPECT_EQ(std::memcmp(reply.data() + kMessageHeaderSize + 364 + 100, SonarModel::arrayConfiguration(1).data(), 256), 0);
    EXPECT_EQ(activeFlags(), std::pair(1, 0));
    const auto wide = SonarModel::arrayConfiguration(1);
    one(model, ArraySelectMessage, CommandSet, 0, 0, std::vector<std::uint8_t>(wide.begin(), wide.end()));
    EXPECT_EQ(activeFlags(), std::pair(0, 1));
    one(model, ArraySelectMessage, CommandSet, 0, 0, std::vector<std::uint8_t>(256, 0));  // no choice's bytes
    // A selection that matches no choice leaves the earlier one active.
    EXPECT_EQ(model.activeArrayChoice(), 1);

    SonarModel older({.heaveAndOnePpsAnswered = false});
    // These go to handle directly, since the helper would count a missing reply as a failure.
    for (std::uint16_t type : {HeaveInversionMessage, OnePpsEdgeMessage})
        EXPECT_TRUE(older.handle(ReceivedMessage{wireMessage(type, CommandGet, {}, {.session = 250})}).empty()) << type;
}

}  // namespace
}  // namespace qv::standin
