#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/bus/MessageProcessor.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/net/LinkStateBlock.h"
#include "core/net/NetworkIO.h"
#include "core/net/ProgramLinkTime.h"
#include "core/net/SocketIO.h"
#include "core/net/SocketManager.h"
#include "core/net/SocketMessageHandler.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using standin::SonarFault;
using standin::SonarPort;
using standin::SonarStandin;
using test::FakeClock;
using test::ScopedClock;
using test::waitUntil;

struct Seen {
    std::vector<std::uint8_t> bytes;
    std::int32_t source;
    // Reads the header in place, so bytes must hold at least a whole SonarMessageHeader.
    std::uint16_t type() const { return reinterpret_cast<const SonarMessageHeader*>(bytes.data())->type; }
};

// Keeps a copy of every message a bus shows it.
class Recorder : public MessageObserver {
public:
    // Called by the bus, possibly while the test thread is reading. The bytes are copied under the
    // lock, so a record does not depend on how long the message lives.
    void process(const SonarMessage* message, std::int32_t source, std::int32_t) override {
        if (!message) return;
        auto bytes = message->wireBytes();
        std::lock_guard lock(mutex_);
        seen_.push_back({{bytes.begin(), bytes.end()}, source});
    }
    // Returns a copy, so a test can walk through it while the bus goes on adding messages.
    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t count(int type) const {
        std::lock_guard lock(mutex_);
        std::size_t n = 0;
        for (const auto& s : seen_) n += s.type() == type;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

// A time service whose corrections the test chooses; it records what the link asks of it.
class ScriptedLinkTime : public SonarLinkTime {
public:
    std::int64_t tickMs() override { return platform::clock().monotonicMs(); }
    TimeStamp programTime() override { return TimeStamp::fromUnixMs(platform::clock().wallUnixMs()); }
    // Setting and slewing are only counted and no clock moves, so program time stays equal to the
    // fake wall time whatever the sonar sends.
    void setTime(const TimeStamp&) override { sets.fetch_add(1); }
    void slew(std::int32_t) override { slews.fetch_add(1); }
    std::int32_t sonarSample(std::int32_t, const TimeStamp&, const TimeStamp&) override {
        // The sample's values are ignored: the answer is whatever the test put in correction,
        // which makes the link's choice of message depend on that number alone.
        samples.fetch_add(1);
        return correction.load();
    }
    // Atomic because the link calls this object from the manager's side while the test thread
    // reads and writes it.
    std::atomic<std::int32_t> correction{0};
    std::atomic<int> sets{0}, slews{0}, samples{0};
};

std::vector<std::uint8_t> wire(std::uint16_t type, std::uint8_t commandType, std::vector<std::uint8_t> body,
                               std::uint8_t sequence = 0) {
    return standin::wireMessage(type, commandType, body, {.sequence = sequence});
}

// Splits wire bytes back into header and body for posting on a bus. The input must be at least one
// header long, as the rest is taken as the body; an empty rest is a valid command.
SonarMessagePtr message(const std::vector<std::uint8_t>& bytes) {
    SonarMessageHeader h;
    std::memcpy(&h, bytes.data(), sizeof h);
    return makeMessage(h, std::span(bytes).subspan(sizeof h));
}

// The buses get their observers here but are not started: each test starts the ones it needs,
// because one of them wants a four-message queue that it steps by hand.
class SonarLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sonar.start());
        clock.resyncProgramClock();
        commandBus.addObserver(&commandSeen);
        sonarInputBus.addObserver(&dataSeen);
        ASSERT_TRUE(manager.start());
    }

    // An ASSERT that fails in here leaves only this helper, not the test that called it. The hook,
    // the settings and the time sync flag are in place before open(), after which the link can
    // already be running.
    void openCommand(SonarLinkTime& time, bool timeSync = false, std::function<void()> onDown = {}) {
        command = std::make_unique<NetworkIO>(manager, time, states[0]);
        command->setLinkDownHook(std::move(onDown));
        ConnectionSettings c;
        c.port = sonar.commandPort();
        c.noDelay = true;
        command->configure(&commandBus, MessageSourceSonarCommand, c, linkSettings);
        command->setTimeSync(timeSync);
        ASSERT_TRUE(command->open(&commandBus));
        ASSERT_TRUE(waitUntil([&] { return command->linkState() == NetworkIO::Up && sonar.connected(SonarPort::Command); }));
    }

    void openData(SonarLinkTime& time, std::int32_t recvSize = 4096) {
        data = std::make_unique<NetworkIO>(manager, time, states[1]);
        ConnectionSettings c;
        c.port = sonar.dataPort();
        c.recvSize = recvSize;
        data->configure(&sonarInputBus, MessageSourceSonarData, c, linkSettings);
        // No bus is passed, where openCommand hands over the command bus, whose local messages go
        // out to the sonar.
        ASSERT_TRUE(data->open(nullptr));
        ASSERT_TRUE(waitUntil([&] { return data->linkState() == NetworkIO::Up && sonar.connected(SonarPort::Data); }));
    }

    // Advances the fake clock a second at a time, each step seen by one housekeeping pass
    // of the manager, until cond holds or limitMs of fake time have passed.
    bool tickUntil(const std::function<bool()>& cond, std::int64_t limitMs = 40'000) {
        // cond is tried before each advance and once more after the last. With the default limit
        // and steps of one second, t runs from 0 to 40000, which makes 41 advances.
        for (std::int64_t t = 0; t <= limitMs; t += SocketManager::kHousekeepingMs) {
            if (cond()) return true;
            // Read before the clock moves. Read afterwards, the count might already include the
            // pass that saw the new time, and the wait below would be left waiting for another.
            std::uint64_t passes = manager.housekeepingPasses();
            fake.advance(SocketManager::kHousekeepingMs);
            manager.wake();
            if (!waitUntil([&] { return manager.housekeepingPasses() > passes; })) return false;
        }
        return cond();
    }

    // Moves the fake clock once and waits for the manager's housekeeping pass to see it, so
    // that an exchange that follows runs with the clock standing still.
    void advanceOnce(std::int64_t ms) {
        // One jump and one pass, unlike tickUntil: the manager sees the whole interval at once and
        // none of the times in between.
        std::uint64_t passes = manager.housekeepingPasses();
        fake.advance(ms);
        manager.wake();
        ASSERT_TRUE(waitUntil([&] { return manager.housekeepingPasses() > passes; }));
    }
    // As long as the default alive time-out too, so a jump of this size can bring a keep-alive
    // along with the time query.
    static constexpr std::int64_t kPastTheQueryInterval = 16'000;

    FakeClock fake;
    // Comes before the members that read the clock, so they are built under the fake one and are
    // gone before it is taken away.
    ScopedClock scoped{fake};
    SonarStandin sonar{{.introduceOnData = false}};  // these tests read the data port byte for byte
    Recorder commandSeen, dataSeen;  // outlive the buses that call them
    MessageProcessor commandBus{"commandBus"};
    MessageProcessor sonarInputBus{"sonarInputBus"};
    ScriptedLinkTime scripted;
    ProgramClock clock;
    SonarLinkSettings linkSettings;  // the defaults: alive time-out 16 s, reconnect 10 s
    // Index 0 belongs to the command link, index 1 to the data link.
    std::array<LinkStateBlock, 2> states{};
    SocketManager manager;  // declared after the buses and before the links it carries
    // Declared last and so destroyed first, while the manager and the state blocks the links were
    // built with still exist.
    std::unique_ptr<NetworkIO> command, data;
};

TEST_F(SonarLinkTest, BothLinksCarryMessagesToTheirBusesAndCommandsToTheSonar) {
    ASSERT_TRUE(commandBus.start());
    ASSERT_TRUE(sonarInputBus.start());
    openCommand(scripted);
    openData(scripted);
    EXPECT_TRUE(states[0].up());
    EXPECT_TRUE(states[1].up());

    std::vector<std::uint8_t> samples(240 + 2000);
    // The pattern repeats only every 256 bytes, since 13 is odd: i = 20 gives 260, stored as 4. A
    // lost or shifted stretch therefore shows in the comparison, unless its length is a multiple
    // of 256.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 13);
    auto ping = wire(SonarDataMessage, CommandReply, samples);
    sonar.send(SonarPort::Data, ping);
    auto reply = wire(SonarHealthMessage, CommandReply, std::vector<std::uint8_t>(100, 7));
    sonar.send(SonarPort::Command, reply);

    // The two messages travel over separate connections and buses, so neither order of arrival may
    // be assumed.
    ASSERT_TRUE(waitUntil([&] { return dataSeen.count(SonarDataMessage) == 1 && commandSeen.count(SonarHealthMessage) == 1; }));
    EXPECT_EQ(dataSeen.seen()[0].bytes, ping);
    EXPECT_EQ(dataSeen.seen()[0].source, MessageSourceSonarData);
    auto onCommandBus = commandSeen.seen();
    EXPECT_EQ(onCommandBus[0].bytes, reply);
    EXPECT_EQ(onCommandBus[0].source, MessageSourceSonarCommand);
    EXPECT_EQ(states[1].messagesReceived.load(), 1);

    // A command of this program goes to the sonar; what the link itself posted does not.
    auto get = wire(SonarHealthMessage, CommandGet, {});
    ASSERT_EQ(commandBus.postMessage(message(get), MessageSourceLocal), kPostQueued);
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, SonarHealthMessage) == 1; }));
    EXPECT_EQ(sonar.received(SonarPort::Command).back().bytes, get);
    // The total can be exactly one because the fake clock has not moved since the link opened, so
    // no keep-alive has fallen due.
    EXPECT_EQ(sonar.receivedCount(SonarPort::Command), 1u);  // the reply was not echoed
}

// In fake time, the keep-alive comes no earlier than 16 s after the sonar falls silent, the link
// goes down no earlier than 32 s, and the new connection follows at least 10 s after that.
TEST_F(SonarLinkTest, SilentSonarGetsAKeepAliveThenTheLinkIsDeclaredDeadAndReconnects) {
    ASSERT_TRUE(commandBus.start());
    openCommand(scripted);
    sonar.setFault(SonarPort::Command, SonarFault::Silent);
    std::int64_t start = fake.monotonicMs();

    // The stand-in reads on its own thread: once the keep-alive is due, the clock stands still
    // while the stand-in gets it (ticking on would reach the dead-link time first on a busy
    // machine). A second keep-alive may be there by the time the first is seen, so the first
    // one is what is checked.
    ASSERT_TRUE(tickUntil(
        [&] {
            return fake.monotonicMs() - start >= 16'000 &&
                   waitUntil([&] { return sonar.receivedCount(SonarPort::Command, KeepAliveMessage) >= 1; }, 2'000);
        },
        60'000));
    EXPECT_GE(fake.monotonicMs() - start, 16'000);
    std::vector<std::uint8_t> keepAlive;
    for (const auto& m : sonar.received(SonarPort::Command))
        if (m.type() == KeepAliveMessage) {
            keepAlive = m.bytes;
            break;
        }
    // Twenty bytes, a 16-byte header and a body of four, compared whole so that a change in any
    // header field shows.
    EXPECT_EQ(keepAlive, (std::vector<std::uint8_t>{0x01, 0x16, 0x10, 0xFA, 41, 0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                                    0, 0, 0, 0}));

    ASSERT_TRUE(tickUntil([&] { return command->linkState() == NetworkIO::Down; }, 60'000));
    // Two alive time-outs of 16 s each: one until the keep-alive, one more in which it stays
    // unanswered.
    EXPECT_GE(fake.monotonicMs() - start, 32'000);
    EXPECT_EQ(command->link()->lastText(), "Alive timeout");
    EXPECT_FALSE(states[0].up());
    // The clock stands still between the pass that took the link down and this reading, so the
    // reconnect interval can be measured from here.
    std::int64_t down = fake.monotonicMs();

    sonar.clearFault(SonarPort::Command);
    ASSERT_TRUE(tickUntil([&] { return command->linkState() == NetworkIO::Up; }, 60'000));
    EXPECT_GE(fake.monotonicMs() - down, 10'000);
    // The first connection is the one openCommand made.
    EXPECT_TRUE(waitUntil([&] { return sonar.connectionsAccepted(SonarPort::Command) == 2; }));
}

TEST_F(SonarLinkTest, CommandsPostedWhileTheLinkIsDownAreDroppedAtTheNextTick) {
    ASSERT_TRUE(commandBus.start());
    std::atomic<int> downs{0};
    openCommand(scripted, false, [&] { downs.fetch_add(1); });
    sonar.setFault(SonarPort::Command, SonarFault::Close);
    ASSERT_TRUE(waitUntil([&] { return command->linkState() == NetworkIO::Down; }));
    // Checked without a wait, so the hook has to have run by the time linkState() reads Down.
    EXPECT_EQ(downs.load(), 1);
    std::int32_t sentBefore = states[0].messagesSent.load();

    auto get = wire(SonarHealthMessage, CommandGet, {});
    ASSERT_EQ(commandBus.postMessage(message(get), MessageSourceLocal), kPostQueued);
    // Posting only puts the command on the bus. It has to reach the link's own queue before the
    // clock moves, or the pass would find nothing to drop.
    ASSERT_TRUE(waitUntil([&] { return command->queuedForSonar() == 1; }));
    // One housekeeping step is far below the 10 s reconnect interval, so the link is still down
    // when the queue is emptied.
    advanceOnce(SocketManager::kHousekeepingMs);
    EXPECT_EQ(command->queuedForSonar(), 0u);
    EXPECT_EQ(states[0].messagesSent.load(), sentBefore + 1);  // counted as gone

    ASSERT_TRUE(tickUntil([&] { return command->linkState() == NetworkIO::Up; }, 20'000));
    // Sequence 2 makes this command differ from the dropped one, which has 0. The comparison below
    // then proves which of the two arrived.
    auto later = wire(SonarHealthMessage, CommandGet, {}, 2);
    ASSERT_EQ(commandBus.postMessage(message(later), MessageSourceLocal), kPostQueued);
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, SonarHealthMessage) == 1; }));
    EXPECT_EQ(sonar.received(SonarPort::Command).back().bytes, later);
    command.reset();  // before the counter its hook writes goes away
}

// What the link sends after the sonar's answer to its time query. A command posted once the
// answer is on the bus closes the list: request messages go out before queued ones.
std::vector<std::uint16_t> typesSentAfterTheAnswer(SonarStandin& sonar, MessageProcessor& commandBus,
                                                   Recorder& commandSeen, std::size_t answers = 1) {
    // answers is the running total since the test began, not the number still to come: a second
    // round passes 2.
    EXPECT_TRUE(waitUntil([&] { return commandSeen.count(TimeSyncMessage) == answers; }));
    // Counted before posting, so that the marker of an earlier round is not mistaken for this one.
    std::size_t health = sonar.receivedCount(SonarPort::Command, SonarHealthMessage);
    commandBus.postMessage(message(wire(SonarHealthMessage, CommandGet, {})), MessageSourceLocal);
    // The connection keeps its order, so once the marker has arrived, whatever the link sent
    // before it has arrived too and the list is complete.
    EXPECT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, SonarHealthMessage) == health + 1; }));
    std::vector<std::uint16_t> types;
    bool afterQuery = false;
    std::size_t queries = 0;
    for (const auto& m : sonar.received(SonarPort::Command)) {
        if (m.type() == TimeSyncMessage && m.commandType() == CommandGet) {
            // Collecting starts at the query whose number equals answers. With answers = 2 the
            // first query leaves it off, so the first round's offset and marker are skipped, and
            // the second turns it on. A time message with CommandSet is no query and goes into the
            // list.
            afterQuery = ++queries == answers;
            types.clear();
            continue;
        }
        // Keep-alives depend on the size of the clock jump, not on the correction, so they are
        // left out.
        if (afterQuery && m.type() != KeepAliveMessage) types.push_back(m.type());
    }
    return types;
}

// One entry in sent means the link stayed quiet and only the marker went out; two mean a time
// message came before it. commandType is looked at only in the second case.
struct CorrectionCase {
    std::int32_t correction;
    std::vector<std::uint16_t> sent;  // after the answer, ending with the marker command
    std::uint8_t commandType;
};

class SonarLinkCorrection : public SonarLinkTest, public ::testing::WithParamInterface<CorrectionCase> {};

TEST_P(SonarLinkCorrection, ReplyToTheTimeQueryLeadsToOffsetSetTimeOrNothing) {
    ASSERT_TRUE(commandBus.start());
    // Set before the link opens, so the first sample already gets this answer.
    scripted.correction = GetParam().correction;
    openCommand(scripted, true);
    advanceOnce(kPastTheQueryInterval);
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, TimeSyncMessage) >= 1; }));
    auto query = sonar.received(SonarPort::Command).front().bytes;
    EXPECT_EQ(query, (std::vector<std::uint8_t>{0x01, 0x16, 0x10, 0xFA, 0x16, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));

    auto types = typesSentAfterTheAnswer(sonar, commandBus, commandSeen);
    EXPECT_EQ(types, GetParam().sent);
    EXPECT_EQ(scripted.samples.load(), 1);
    if (GetParam().sent.size() == 2) {
        // The marker is last, so the time message is the one before it.
        auto sent = sonar.received(SonarPort::Command).end()[-2];
        EXPECT_EQ(sent.commandType(), GetParam().commandType);
        if (sent.type() == TimeOffsetMessage) {
            std::int32_t value;
            std::memcpy(&value, sent.body().data(), 4);
            // The correction goes out as it is, in the same unit and with its sign.
            EXPECT_EQ(value, GetParam().correction);
        } else {
            ASSERT_EQ(sent.body().size(), 8u);
            // The clock has stood still since the jump, so the time sent can be compared to the
            // millisecond.
            EXPECT_EQ(decodeTimeStamp(sent.body())->toUnixMs(), fake.wallUnixMs());
        }
    }
}

// The cases sit on both sides of the limit: 9999 and -9999 still go out as an offset, while 10000
// makes the link send the full time. A correction of 0 sends nothing, and
// TimeSync::kStepCorrection also leads to the full time.
INSTANTIATE_TEST_SUITE_P(
    Corrections, SonarLinkCorrection,
    ::testing::Values(CorrectionCase{0, {SonarHealthMessage}, 0},
                      CorrectionCase{9999, {TimeOffsetMessage, SonarHealthMessage}, CommandSet},
                      CorrectionCase{-9999, {TimeOffsetMessage, SonarHealthMessage}, CommandSet},
                      CorrectionCase{10000, {TimeSyncMessage, SonarHealthMessage}, CommandSet},
                      CorrectionCase{TimeSync::kStepCorrection, {TimeSyncMessage, SonarHealthMessage}, CommandSet}));

TEST_F(SonarLinkTest, TimeSynchronisationTurnsTheSonarsOffsetIntoAnOffsetOrASetTime) {
    ASSERT_TRUE(commandBus.start());
    // The real filter replaces the scripted one here, so the offset passes through TimeSync before
    // the link picks a message.
    TimeSync sync(clock, [] { return static_cast<int>(TimeSyncMode::Topside); });
    ProgramLinkTime time(clock, sync);

    sonar.setClockOffsetMs(500);  // small: filtered into an offset message
    openCommand(time, true);
    advanceOnce(kPastTheQueryInterval);
    EXPECT_EQ(typesSentAfterTheAnswer(sonar, commandBus, commandSeen),
              (std::vector<std::uint16_t>{TimeOffsetMessage, SonarHealthMessage}));
    EXPECT_EQ(sync.statistics().sonarOffset, 500);

    // A large offset: the sonar is given the full time and takes it.
    sonar.setClockOffsetMs(5'000);
    // The same link and the same TimeSync go on, so this is the second query and the second
    // answer.
    advanceOnce(kPastTheQueryInterval);
    EXPECT_EQ(typesSentAfterTheAnswer(sonar, commandBus, commandSeen, 2),
              (std::vector<std::uint16_t>{TimeSyncMessage, SonarHealthMessage}));
    EXPECT_EQ(sync.statistics().sonarOffset, 5'000);
    EXPECT_EQ(sonar.clockOffsetMs(), clock.getProgramTime().toUnixMs() - fake.wallUnixMs());
}

TEST_F(SonarLinkTest, ShortTimeMessagesChangeNoClockAndPassAsOrdinaryTraffic) {
    ASSERT_TRUE(commandBus.start());
    openCommand(scripted, true);
    // The sonar answers our query with a short body, then sets the time and sends an
    // offset, both short.
    sonar.setFault(SonarPort::Command, SonarFault::ShortBody);
    advanceOnce(kPastTheQueryInterval);
    // The short answer has to be through before the fault is set again.
    ASSERT_TRUE(waitUntil([&] { return commandSeen.count(TimeSyncMessage) == 1; }));
    // Set anew before each send, since the fault spoils a single message. That is also why the
    // whole messages further down need no clearFault.
    sonar.setFault(SonarPort::Command, SonarFault::ShortBody);
    sonar.sendTimeSet(fake.wallUnixMs() + 60'000);
    sonar.setFault(SonarPort::Command, SonarFault::ShortBody);
    sonar.sendTimeOffset(1234);
    ASSERT_TRUE(waitUntil([&] { return commandSeen.count(TimeSyncMessage) == 2 && commandSeen.count(TimeOffsetMessage) == 1; }));
    for (const auto& s : commandSeen.seen()) {
        EXPECT_EQ(s.source, MessageSourceSonarCommand);
        // A complete time message is 24 bytes: 16 of header and 8 of time.
        EXPECT_LT(s.bytes.size(), 16u + 8u);
    }
    // None of the three short messages reached the time service, although each was passed on to
    // the bus.
    EXPECT_EQ(scripted.samples.load(), 0);
    EXPECT_EQ(scripted.sets.load(), 0);
    EXPECT_EQ(scripted.slews.load(), 0);
    EXPECT_EQ(states[0].timeSyncWord.load(), 0);

    // Whole ones do.
    sonar.sendTimeSet(fake.wallUnixMs() + 60'000);
    sonar.sendTimeOffset(3);
    ASSERT_TRUE(waitUntil([&] { return scripted.sets.load() == 1 && scripted.slews.load() == 1; }));
    // The word holds the offset times eight, plus one: an offset of 3 gives 25.
    EXPECT_EQ(states[0].timeSyncWord.load(), 8 * 3 + 1);

    // The sonar asking for the time gets the program time.
    sonar.clearReceived();
    sonar.sendTimeQuery();
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, TimeSyncMessage) == 1; }));
    auto answer = sonar.received(SonarPort::Command).front();
    EXPECT_EQ(answer.commandType(), CommandReply);
    ASSERT_EQ(answer.bytes.size(), 24u);
    // The time set a moment ago does not show, because the scripted service only counted it.
    EXPECT_EQ(decodeTimeStamp(answer.body())->toUnixMs(), fake.wallUnixMs());
}

TEST_F(SonarLinkTest, FullBusStopsTheReadingAndEveryMessageArrivesInOrderOnceItRuns) {
    // With room for four messages and no worker, the queue fills and stays full until the test
    // calls step().
    ASSERT_TRUE(sonarInputBus.start(4, MessageProcessor::WorkerMode::Manual));  // nobody steps it yet
    openData(scripted);
    constexpr int kPings = 60;
    // The loop index is both the sequence number and the fill byte of the body, so each ping can
    // be recognised later.
    for (int i = 0; i < kPings; ++i)
        sonar.send(SonarPort::Data, wire(SonarDataMessage, CommandReply, std::vector<std::uint8_t>(4000, i), i));
    // 60 messages of 4016 bytes make 240960, far more than the link's 4096-byte receive size and
    // the four queue places can take.
    std::uint64_t total = kPings * (16 + 4000);
    ASSERT_TRUE(waitUntil([&] { return sonarInputBus.queueLength() == 4; }));

    // Blocked for longer than the alive time-out: the link waits, it is not dead.
    EXPECT_FALSE(tickUntil([] { return false; }, 40'000));
    // The clock has moved past the 32 s at which a silent link is declared dead, yet this one is
    // still up.
    EXPECT_EQ(data->linkState(), NetworkIO::Up);
    EXPECT_LT(data->link()->bytesReceived(), total);
    // Four messages in the queue and at most one more that the link has taken but cannot hand
    // over.
    EXPECT_LE(states[1].messagesReceived.load(), 5);

    // The condition does the bus's work itself: each step makes room for the link to go on
    // reading.
    ASSERT_TRUE(waitUntil([&] {
        sonarInputBus.step();
        return dataSeen.count(SonarDataMessage) == kPings;
    })) << dataSeen.count(SonarDataMessage) << " link " << data->linkState() << " read "
        << data->link()->bytesReceived() << " queue " << sonarInputBus.queueLength() << " "
        << data->link()->lastText();
    auto seen = dataSeen.seen();
    // Byte 9 of the header is the sequence number, so this checks the order as well as the
    // presence of each ping.
    for (int i = 0; i < kPings; ++i) EXPECT_EQ(seen[i].bytes[9], i) << "message " << i;
    EXPECT_EQ(data->link()->bytesReceived(), total);
    // A single connection shows that the pings came through without a reconnect in between.
    EXPECT_EQ(sonar.connectionsAccepted(SonarPort::Data), 1);
}

TEST_F(SonarLinkTest, GarbageIsSkippedAndAnOversizedMessageTakesTheLinkDown) {
    ASSERT_TRUE(sonarInputBus.start());
    openData(scripted);
    auto ping = wire(SonarDataMessage, CommandReply, std::vector<std::uint8_t>(500, 1));
    sonar.setFault(SonarPort::Data, SonarFault::GarbageBeforeMarker);
    sonar.send(SonarPort::Data, ping);
    ASSERT_TRUE(waitUntil([&] { return dataSeen.count(SonarDataMessage) == 1; }));
    EXPECT_EQ(dataSeen.seen()[0].bytes, ping);
    // Exactly the garbage was skipped; not a byte of the ping that followed was lost with it.
    EXPECT_EQ(data->link()->discardedBytes(), sizeof SonarStandin::kGarbage);

    sonar.setFault(SonarPort::Data, SonarFault::Oversized);
    sonar.send(SonarPort::Data, ping);
    ASSERT_TRUE(waitUntil([&] { return data->linkState() == NetworkIO::Down; }));
    EXPECT_NE(data->link()->lastText().find("Message size too large"), std::string::npos);
    std::int64_t down = fake.monotonicMs();
    ASSERT_TRUE(tickUntil([&] { return data->linkState() == NetworkIO::Up; }, 30'000));
    // A link dropped for a bad size waits out the same reconnect interval as one lost to a
    // time-out.
    EXPECT_GE(fake.monotonicMs() - down, linkSettings.reconnectIntervalMs);
}

// The stand-in pours bytes without a marker into the data link for as long as the test runs;
// the command link on the same socket manager still carries replies and commands.
TEST_F(SonarLinkTest, JunkOnTheDataLinkDoesNotHoldUpTheCommandLink) {
    ASSERT_TRUE(commandBus.start());
    ASSERT_TRUE(sonarInputBus.start());
    openCommand(scripted);
    openData(scripted, 500000);  // the data link's own buffer: the junk never runs dry
    // A failing ASSERT returns from the test at once. The destructor stops the junk on that path
    // too, before the fixture is taken down.
    struct EndJunk {
        SonarStandin& sonar;
        ~EndJunk() { sonar.clearFault(SonarPort::Data); }
    } endJunk{sonar};
    sonar.setFault(SonarPort::Data, SonarFault::JunkStream);
    // The junk has to be flowing before the command link is tried, or the test would show nothing.
    ASSERT_TRUE(waitUntil([&] { return data->link()->discardedBytes() > 0; }));

    auto reply = wire(SonarHealthMessage, CommandReply, std::vector<std::uint8_t>(100, 7));
    sonar.send(SonarPort::Command, reply);
    ASSERT_TRUE(waitUntil([&] { return commandSeen.count(SonarHealthMessage) == 1; }));
    auto get = wire(SonarHealthMessage, CommandGet, {});
    ASSERT_EQ(commandBus.postMessage(message(get), MessageSourceLocal), kPostQueued);
    EXPECT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, SonarHealthMessage) == 1; }));
    EXPECT_EQ(dataSeen.count(-1), 0u);
    // Bytes without a marker are only discarded, unlike an oversized message, which takes the link
    // down.
    EXPECT_EQ(data->linkState(), NetworkIO::Up);
}

// A command cut by the link dropping in the middle of it goes again, from its start, once the
// link is back: the sonar gets it whole.
TEST_F(SonarLinkTest, AMessageCutByALinkDropGoesAgainWholeAfterTheReconnect) {
    ASSERT_TRUE(commandBus.start());
    openCommand(scripted);
    sonar.setFault(SonarPort::Command, SonarFault::Stall);  // reads nothing: the message sticks
    std::vector<std::uint8_t> body(1'000'000);
    // The i / 977 term breaks the 256-byte period that i * 31 alone would have: at i = 977 the
    // byte is 80 instead of 79. A resend from the wrong place would show.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 31 + i / 977);
    const auto big = wire(RemoteFileNameMessage, CommandSet, body);
    ASSERT_EQ(commandBus.postMessage(message(big), MessageSourceLocal), kPostQueued);
    // Some bytes must be on their way before the drop, and the next check makes sure that not all
    // of them are.
    ASSERT_TRUE(waitUntil([&] { return command->link()->bytesSent() > 0; }));
    EXPECT_LT(command->link()->bytesSent(), big.size());

    sonar.setFault(SonarPort::Command, SonarFault::Close);
    ASSERT_TRUE(waitUntil([&] { return command->linkState() == NetworkIO::Down; }));
    sonar.clearFault(SonarPort::Command);
    ASSERT_TRUE(tickUntil([&] { return command->linkState() == NetworkIO::Up; }, 20'000));
    // The part sent before the drop does not count as a message, so one is the resent command.
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command, RemoteFileNameMessage) == 1; }));
    EXPECT_TRUE(sonar.received(SonarPort::Command).back().bytes == big);
}

// A time reply asked for while the last one is half sent does not change the bytes under way;
// it goes after them with its own time.
TEST_F(SonarLinkTest, ACannedMessageHalfSentIsNotRewritten) {
    ASSERT_TRUE(commandBus.start());
    // Never opened: the test plays the socket's part and calls the handler itself, filling receive
    // buffers and fetching output.
    NetworkIO link(manager, scripted, states[0]);
    link.configure(&commandBus, MessageSourceSonarCommand, ConnectionSettings{}, linkSettings);
    SocketMessageHandler& handler = link.handler();
    auto sonarAsksForTheTime = [&] {
        const auto query = wire(TimeSyncMessage, CommandGet, {});
        int error = 0;
        // Room is asked for the whole query at once, so a single copy and one messageComplete
        // deliver it.
        std::uint8_t* buffer = handler.receiveBuffer(static_cast<std::int64_t>(query.size()), error, 0);
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer, query.data(), query.size());
        handler.messageComplete(0);
    };
    auto timeOf = [](const std::uint8_t* reply) {
        return decodeTimeStamp(std::span<const std::uint8_t>(reply + kMessageHeaderSize, kTimeSyncBodySize))->toUnixMs();
    };

    sonarAsksForTheTime();
    const std::int64_t firstTime = fake.wallUnixMs();
    int length = 0;
    // Points into the handler's own storage and stays in use until outputSent is called, which is
    // the span the test is about.
    const std::uint8_t* underWay = handler.nextOutput(length, 0);
    ASSERT_EQ(length, 24);
    // A copy, as the bytes behind underWay are what might change.
    const std::vector<std::uint8_t> asChosen(underWay, underWay + length);
    // Five seconds make the two replies differ, so a rewritten buffer cannot look unchanged.
    fake.advance(5'000);
    sonarAsksForTheTime();
    EXPECT_EQ(std::vector<std::uint8_t>(underWay, underWay + length), asChosen) << "torn while being sent";
    EXPECT_EQ(timeOf(underWay), firstTime);

    // Reports the first reply as gone; only then may the handler offer the next one.
    handler.outputSent(0);
    const std::uint8_t* next = handler.nextOutput(length, 0);
    ASSERT_EQ(length, 24) << "the second question is answered too";
    EXPECT_EQ(timeOf(next), fake.wallUnixMs());
    handler.outputSent(0);
    // Two questions gave two replies, and null says that nothing is left to send.
    EXPECT_EQ(handler.nextOutput(length, 0), nullptr);
}

}  // namespace
}  // namespace qv::net
