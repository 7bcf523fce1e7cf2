#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "platform/Clock.h"
#include "common/messages/SonarDataHeader.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/WireMessage.h"
#include "tests/support/Wait.h"

namespace qv::standin {
namespace {

using test::FakeClock;
using test::ScopedClock;
using test::waitUntil;

// A plain blocking client standing in for the program's side of a link.
class Client {
public:
    explicit Client(std::uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }
    ~Client() { ::close(fd_); }
    void send(std::span<const std::uint8_t> bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads exactly n bytes, or fewer when the deadline passes or the peer closes.
    std::vector<std::uint8_t> read(std::size_t n, int timeoutMs = 5000) {
        std::vector<std::uint8_t> out;
        int waited = 0;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                if ((waited += 20) >= timeoutMs) break;
                continue;
            }
            std::uint8_t buf[4096];
            ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) {
                closed_ = true;
                break;
            }
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    bool closed() const { return closed_; }
    // True when nothing arrives within a short real time.
    bool quietFor(int ms) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, ms) == 0;
    }

private:
    int fd_ = -1;
    bool closed_ = false;
};

std::vector<std::uint8_t> wire(std::uint16_t type, std::uint8_t commandType, std::vector<std::uint8_t> body = {},
                               std::uint8_t session = SessionSonarCommand) {
    return wireMessage(type, commandType, body, {.session = session});
}

std::vector<std::uint8_t> timeBody(std::int64_t unixMs) {
    std::int32_t words[2] = {static_cast<std::int32_t>(unixMs / 1000), static_cast<std::int32_t>(unixMs % 1000)};
    std::vector<std::uint8_t> b(8);
    std::memcpy(b.data(), words, 8);
    return b;
}

SonarMessageHeader headerOf(const std::vector<std::uint8_t>& bytes) {
    SonarMessageHeader h{};
    std::memcpy(&h, bytes.data(), std::min(bytes.size(), sizeof h));
    return h;
}

class SonarStandinTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sonar.start()); }
    FakeClock fake{1'000, 1'767'225'600'000};
    ScopedClock scoped{fake};
    SonarStandin sonar{{.introduceOnData = false}};  // these tests read the data port byte for byte
};

TEST_F(SonarStandinTest, AnswersKeepAlivesAndTheTimeQueryWithItsOwnClock) {
    Client command(sonar.commandPort());
    sonar.setClockOffsetMs(250);
    std::vector<std::uint8_t> both = wire(KeepAliveMessage, CommandGet, {0, 0, 0, 0}, 77);
    auto query = wire(TimeSyncMessage, CommandGet);
    both.insert(both.end(), query.begin(), query.end());
    command.send(both);

    auto keepAlive = command.read(20);
    ASSERT_EQ(keepAlive.size(), 20u);
    EXPECT_EQ(headerOf(keepAlive).type, KeepAliveMessage);
    EXPECT_EQ(headerOf(keepAlive).commandType, CommandReply);
    EXPECT_EQ(headerOf(keepAlive).session, 77);
    auto reply = command.read(24);
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_EQ(headerOf(reply).type, TimeSyncMessage);
    EXPECT_EQ(headerOf(reply).commandType, CommandReply);
    EXPECT_EQ(std::vector<std::uint8_t>(reply.begin() + 16, reply.end()), timeBody(fake.wallUnixMs() + 250));
    EXPECT_EQ(sonar.receivedCount(SonarPort::Command), 2u);
}

TEST_F(SonarStandinTest, AppliesTimeSetsAndOffsetsButNotShortOnes) {
    Client command(sonar.commandPort());
    std::int64_t target = fake.wallUnixMs() + 90'000;
    command.send(wire(TimeSyncMessage, CommandSet, timeBody(target)));
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 1; }));
    EXPECT_EQ(sonar.nowUnixMs(), target);

    std::int32_t slew = 40;
    std::vector<std::uint8_t> body(4);
    std::memcpy(body.data(), &slew, 4);
    command.send(wire(TimeOffsetMessage, CommandSet, body));
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 2; }));
    EXPECT_EQ(sonar.nowUnixMs(), target - 40);

    command.send(wire(TimeSyncMessage, CommandSet, {1, 2, 3, 4}));
    command.send(wire(TimeOffsetMessage, CommandSet, {9, 9}));
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 4; }));
    EXPECT_EQ(sonar.nowUnixMs(), target - 40);
}

// The pings carry the sonar's own clock, which the program's time set moved, date and time
// fields included.
TEST_F(SonarStandinTest, PingsCarryTheClockTheProgramSet) {
    Client command(sonar.commandPort());
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data); }));
    const std::int64_t target = 1'773'491'719'250;  // 2026-03-14 12:35:19.250
    command.send(wire(TimeSyncMessage, CommandSet, timeBody(target)));
    std::vector<std::uint8_t> on(4);
    on[0] = 1;
    command.send(wireMessage(PingEnableMessage, CommandSet, on, {.subsystem = SubsystemSideScan0}));
    const auto bytes = data.read(kMessageHeaderSize + kSonarDataHeaderSize);
    ASSERT_EQ(bytes.size(), kMessageHeaderSize + kSonarDataHeaderSize);
    EXPECT_EQ(headerOf(bytes).type, SonarDataMessage);
    SonarDataHeader h{};
    ASSERT_TRUE(h.readFrom(std::span(bytes).subspan(kMessageHeaderSize)));
    EXPECT_EQ(h.pingTime, target / 1000);
    EXPECT_EQ(h.millisecondsToday, 45'319'250u);
    EXPECT_EQ(h.year, 2026);
    EXPECT_EQ(h.dayOfYear, 73);
    EXPECT_EQ(h.hour, 12);
    EXPECT_EQ(sonar.pingCounts().at(SubsystemSideScan0).pings, 1u);
}

TEST_F(SonarStandinTest, RecordsWhatItReceivesAndSkipsGarbageBeforeAMarker) {
    Client data(sonar.dataPort());
    std::vector<std::uint8_t> stream = {0x01, 0x00, 0x16, 0xFF};
    auto m = wire(SonarDataMessage, CommandReply, std::vector<std::uint8_t>(300, 5));
    stream.insert(stream.end(), m.begin(), m.end());
    // Split the marker of a second message across two sends.
    stream.push_back(0x01);
    data.send(stream);
    auto second = wire(KeepAliveMessage, CommandGet, {0, 0, 0, 0});
    data.send(std::span(second).subspan(1));
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Data) == 2; }));
    EXPECT_EQ(data.read(20).size(), 20u);  // keep-alives are answered on the data port too
    auto got = sonar.received(SonarPort::Data);
    EXPECT_EQ(got[0].bytes, m);
    EXPECT_EQ(got[1].bytes, second);
    EXPECT_EQ(sonar.receivedCount(SonarPort::Data, SonarDataMessage), 1u);
    EXPECT_EQ(sonar.receivedCount(SonarPort::Command), 0u);
}

struct OutgoingFaultCase {
    SonarFault fault;
    std::size_t expectedBytes;
    std::size_t markerAt;
    std::uint32_t announcedBody;
};

class SonarStandinOutgoingFault : public SonarStandinTest,
                                  public ::testing::WithParamInterface<OutgoingFaultCase> {};

TEST_P(SonarStandinOutgoingFault, ChangesOnlyTheNextMessage) {
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data); }));
    sonar.setFault(SonarPort::Data, GetParam().fault);
    auto ping = wire(SonarDataMessage, CommandReply, std::vector<std::uint8_t>(40, 3));
    sonar.send(SonarPort::Data, ping);
    auto got = data.read(GetParam().expectedBytes);
    ASSERT_EQ(got.size(), GetParam().expectedBytes);
    std::vector<std::uint8_t> header(got.begin() + static_cast<std::ptrdiff_t>(GetParam().markerAt), got.end());
    EXPECT_EQ(headerOf(header).marker, kMessageMarker);
    EXPECT_EQ(headerOf(header).bodySize, GetParam().announcedBody);
    // The fault was for one message only.
    sonar.send(SonarPort::Data, ping);
    EXPECT_EQ(data.read(ping.size()), ping);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SonarStandinOutgoingFault,
    ::testing::Values(OutgoingFaultCase{SonarFault::GarbageBeforeMarker, 7 + 56, 7, 40},
                      OutgoingFaultCase{SonarFault::ShortBody, 16 + 20, 0, 20},
                      OutgoingFaultCase{SonarFault::Oversized, 16, 0, SonarStandin::kOversizedBody}));

TEST_F(SonarStandinTest, SilenceStallAndCloseSwitches) {
    Client command(sonar.commandPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Command); }));
    auto keepAlive = wire(KeepAliveMessage, CommandGet, {0, 0, 0, 0});

    sonar.setFault(SonarPort::Command, SonarFault::Silent);
    command.send(keepAlive);
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 1; }));
    EXPECT_TRUE(command.quietFor(50));
    sonar.clearFault(SonarPort::Command);
    EXPECT_EQ(command.read(20).size(), 20u);  // the held answer goes out

    sonar.setFault(SonarPort::Command, SonarFault::Stall);
    command.send(keepAlive);
    EXPECT_TRUE(command.quietFor(50));
    EXPECT_EQ(sonar.receivedCount(SonarPort::Command), 1u);
    sonar.clearFault(SonarPort::Command);
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 2; }));
    EXPECT_EQ(command.read(20).size(), 20u);

    sonar.setFault(SonarPort::Command, SonarFault::Close);
    command.read(1);
    EXPECT_TRUE(command.closed());
    Client again(sonar.commandPort());
    EXPECT_TRUE(waitUntil([&] { return sonar.connectionsAccepted(SonarPort::Command) == 2; }));
}

TEST_F(SonarStandinTest, AJunkStreamFillsThePortUntilCleared) {
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data); }));
    sonar.setFault(SonarPort::Data, SonarFault::JunkStream);
    const auto junk = data.read(3 * SonarStandin::kJunkBlock);
    ASSERT_EQ(junk.size(), 3 * SonarStandin::kJunkBlock) << "more than one block: it keeps coming";
    EXPECT_TRUE(std::all_of(junk.begin(), junk.end(), [](std::uint8_t b) { return b == SonarStandin::kJunkByte; }));

    sonar.clearFault(SonarPort::Data);
    while (!data.quietFor(100)) data.read(SonarStandin::kJunkBlock, 100);  // what was under way
    sonar.send(SonarPort::Data, wire(SonarHealthMessage, CommandReply, {1, 2, 3, 4}));
    EXPECT_EQ(headerOf(data.read(20)).type, SonarHealthMessage);
}

// One ping as the program's data link sees it.
struct DataPing {
    std::uint8_t subsystem = 0;
    std::uint32_t number = 0;
    std::uint32_t msToday = 0;
};

// Reads the next side-scan pair from the data port (both sides carry one ping number).
std::optional<DataPing> readPair(Client& data) {
    std::optional<DataPing> pair;
    for (int side = 0; side < 2; ++side) {
        auto head = data.read(kMessageHeaderSize);
        if (head.size() != kMessageHeaderSize) return std::nullopt;
        auto body = data.read(headerOf(head).bodySize);
        SonarDataHeader h{};
        if (headerOf(head).type != SonarDataMessage || !h.readFrom(body)) return std::nullopt;
        DataPing ping{headerOf(head).subsystem, h.pingNumber, h.millisecondsToday};
        if (pair && (pair->number != ping.number || pair->subsystem != ping.subsystem)) return std::nullopt;
        pair = ping;
    }
    return pair;
}

// A sonar powered up with a transmitter on pings on its own until the program sets that
// subsystem's ping enable; from then on it pings as commanded (here at the 100 ms its 75 m range
// takes, against its own 40 ms), off and on again, and its ping numbers run on through every
// change. With two pingers, or numbers starting again, the program's waterfalls draw a break
// line at every number that goes back.
TEST(SonarStandinOwnPings, OwnPingsGiveWayToTheCommandedOnesAndTheNumbersRunOn) {
    FakeClock fake{1'000, 1'767'225'600'000};
    ScopedClock scoped{fake};
    SonarStandin sonar({.introduceOnData = false, .ownPings = {{SubsystemSideScan0, 40}}});
    ASSERT_TRUE(sonar.start());
    Client command(sonar.commandPort());
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data) && sonar.connected(SonarPort::Command); }));

    std::vector<DataPing> pings;
    auto next = [&](std::int64_t advanceMs) {
        fake.advance(advanceMs);
        auto ping = readPair(data);
        ASSERT_TRUE(ping.has_value());
        pings.push_back(*ping);
    };
    auto pingEnable = [&](int on, std::size_t commandsBefore) {
        std::vector<std::uint8_t> body(4);
        body[0] = static_cast<std::uint8_t>(on);
        command.send(wireMessage(PingEnableMessage, CommandSet, body, {.subsystem = SubsystemSideScan0}));
        ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == commandsBefore + 1; }));
    };

    ASSERT_NO_FATAL_FAILURE(next(0));  // the first own ping goes at once
    ASSERT_NO_FATAL_FAILURE(next(40));
    EXPECT_EQ(pings[1].msToday - pings[0].msToday, 40u);

    ASSERT_NO_FATAL_FAILURE(pingEnable(1, 0));
    ASSERT_NO_FATAL_FAILURE(next(100));
    ASSERT_NO_FATAL_FAILURE(next(100));
    EXPECT_EQ(pings[3].msToday - pings[2].msToday, 100u) << "the commanded rate, not the own one";

    ASSERT_NO_FATAL_FAILURE(pingEnable(0, 1));
    fake.advance(1'000);
    EXPECT_TRUE(data.quietFor(150)) << "off means off, the own pings included";
    ASSERT_NO_FATAL_FAILURE(pingEnable(1, 2));
    ASSERT_NO_FATAL_FAILURE(next(100));

    for (std::size_t i = 0; i < pings.size(); ++i) {
        EXPECT_EQ(pings[i].subsystem, SubsystemSideScan0);
        EXPECT_EQ(pings[i].number, i) << "one pinger, its numbers running on";
    }
    // The next commanded ping may already be on its way when the count is read.
    EXPECT_GE(sonar.pingCounts()[SubsystemSideScan0].pings, pings.size());
}

// Every ping reports the band it was transmitted on: a side-scan ping its frequency's band,
// an element ping of the paired element subsystem the band its samples were made at (the
// scene's element frequency), which the engine takes its wavelength from; both report the
// pulse length of the side-scan frequency's pulse.
TEST(SonarStandinOwnPings, ElementPingsCarryTheBandTheirSamplesWereMadeAt) {
    FakeClock fake{1'000, 1'767'225'600'000};
    ScopedClock scoped{fake};
    SonarStandinOptions options{.introduceOnData = false,
                                .ownPings = {{SubsystemSideScan0, 100}, {SubsystemElements0, 100}}};
    options.scene.elements.samples = 64;
    options.scene.elements.centreFrequency = 230'000.0;
    SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data); }));
    struct Band {
        std::uint32_t start, end, lengthUs;
    };
    std::map<std::uint8_t, std::vector<Band>> bands;
    const std::size_t elementMessages = 2 * ElementArraySide{}.elements;
    while (bands[SubsystemSideScan0].size() < 2 || bands[SubsystemElements0].size() < elementMessages) {
        auto head = data.read(kMessageHeaderSize);
        ASSERT_EQ(head.size(), kMessageHeaderSize);
        auto body = data.read(headerOf(head).bodySize);
        SonarDataHeader h{};
        ASSERT_TRUE(headerOf(head).type == SonarDataMessage && h.readFrom(body));
        bands[headerOf(head).subsystem].push_back({h.fullStartFrequency(), h.fullEndFrequency(), h.pulseLengthUs()});
    }
    for (const Band& b : bands[SubsystemSideScan0]) {
        EXPECT_EQ(b.start, 9'500u);
        EXPECT_EQ(b.end, 10'500u);
        EXPECT_EQ(b.lengthUs, 1'000u);
    }
    for (const Band& b : bands[SubsystemElements0]) {
        EXPECT_EQ(b.start, 23'000u) << "the element generator's 230 kHz, not the side-scan's band";
        EXPECT_EQ(b.end, 23'000u);
        EXPECT_EQ(b.lengthUs, 1'000u);
    }
}

// A load test keeps the own pace whatever the program commands.
TEST(SonarStandinOwnPings, KeptOwnPingsIgnoreThePingEnable) {
    FakeClock fake{1'000, 1'767'225'600'000};
    ScopedClock scoped{fake};
    SonarStandin sonar({.introduceOnData = false, .ownPings = {{SubsystemSideScan1, 20}}, .keepOwnPings = true});
    ASSERT_TRUE(sonar.start());
    Client command(sonar.commandPort());
    Client data(sonar.dataPort());
    ASSERT_TRUE(waitUntil([&] { return sonar.connected(SonarPort::Data) && sonar.connected(SonarPort::Command); }));
    command.send(wireMessage(PingEnableMessage, CommandSet, std::vector<std::uint8_t>(4), {.subsystem = SubsystemSideScan1}));
    ASSERT_TRUE(waitUntil([&] { return sonar.receivedCount(SonarPort::Command) == 1; }));
    for (std::uint32_t i = 0; i < 3; ++i) {
        fake.advance(i == 0 ? 0 : 20);
        auto ping = readPair(data);
        ASSERT_TRUE(ping.has_value());
        EXPECT_EQ(ping->subsystem, SubsystemSideScan1);
        EXPECT_EQ(ping->number, i);
    }
}

// A receiver that connects and never reads, as a program on its way out: once it has taken
// nothing for a while the stand-in makes no pings and its counts of pings sent and dropped
// stand still; what it counts as sent is what the connection took, message for message and
// byte for byte, not what still waits in its queue.
TEST(SonarStandinCounts, SentIsWhatTheConnectionTookAndTheCountsStopWithTheReader) {
    SonarStandinOptions options{.introduceOnData = false,
                                .ownPings = {{SubsystemSideScan0, 1}},
                                .keepOwnPings = true,
                                .largestBacklog = 1u << 20};
    options.scene.sideScanSamples = 16384;
    SonarStandin sonar(options);
    ASSERT_TRUE(sonar.start());
    Client data(sonar.dataPort());
    // After the first refused write the kernel may still move queued bytes on to the reader's
    // side for a while (longer on a busy machine), and the connection then takes more: the
    // counts are taken once 20 pings went unmade while it took nothing.
    ScenePinger::Counts stalled{};
    ASSERT_TRUE(waitUntil(
        [&] {
            const ScenePinger::Counts before = sonar.pingCounts()[SubsystemSideScan0];
            if (before.unread == 0) return false;
            if (!waitUntil([&] { return sonar.pingCounts()[SubsystemSideScan0].unread > before.unread + 20; }))
                return false;
            stalled = sonar.pingCounts()[SubsystemSideScan0];
            return stalled.pings == before.pings && stalled.messages == before.messages && stalled.bytes == before.bytes;
        },
        60'000));
    sonar.stop();
    const ScenePinger::Counts c = sonar.pingCounts().at(SubsystemSideScan0);
    EXPECT_EQ(c.dropped, stalled.dropped);
    EXPECT_EQ(c.pings, stalled.pings);
    EXPECT_EQ(c.messages, stalled.messages);
    EXPECT_GT(c.pings, 0u);
    EXPECT_EQ(c.bytes, stalled.bytes);
    // Every whole message the connection took, read now.
    std::uint64_t messages = 0, bytes = 0;
    for (;;) {
        const auto head = data.read(kMessageHeaderSize, 500);
        if (head.size() != kMessageHeaderSize) break;
        const auto body = data.read(headerOf(head).bodySize, 500);
        if (body.size() != headerOf(head).bodySize) break;
        if (headerOf(head).type != SonarDataMessage) continue;
        ++messages;
        bytes += head.size() + body.size();
    }
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(bytes, c.bytes) << "the bytes of the messages the connection took, not of those still queued";
}

// A ping whose first message the connection took has reached the receiver, which counts pings
// by their first message: it is no longer unsent, though its other messages wait (a stand-in
// stopped then has sent it, as the receiver has it); the messages and bytes waiting are counted
// whole.
TEST(SonarStandinPorts, APingIsUnsentUntilItsFirstMessageWent) {
    StandinPort port;
    std::string error;
    ASSERT_TRUE(port.listen("127.0.0.1", 0, error)) << error;
    Client client(port.port());
    ASSERT_TRUE(waitUntil([&] {
        port.acceptWaiting();
        return port.connected();
    }));
    constexpr std::size_t kMoreThanTheLinkHolds = 64u << 20;
    port.queue(std::vector<std::uint8_t>(100, 1), {.subsystem = SubsystemSideScan0, .ping = 7});
    port.queue(std::vector<std::uint8_t>(kMoreThanTheLinkHolds, 2), {.subsystem = SubsystemSideScan0, .ping = 7});
    port.queue(std::vector<std::uint8_t>(100, 3), {.subsystem = SubsystemSideScan0, .ping = 8});
    port.queue(std::vector<std::uint8_t>(100, 4), {.subsystem = SubsystemSideScan1, .ping = 7});
    ASSERT_TRUE(port.writeQueued());
    ASSERT_GT(port.queuedBytes(), 200u) << "the link took everything";
    const StandinPort::Unsent u = port.unsent(SubsystemSideScan0);
    EXPECT_EQ(u.messages, 2u);
    EXPECT_EQ(u.bytes, kMoreThanTheLinkHolds + 100);
    EXPECT_EQ(u.pings, 1u) << "ping 7 went with its first message; ping 8 waits";
    EXPECT_EQ(port.unsent(SubsystemSideScan1).pings, 1u) << "another subsystem's ping of the same number";
}

TEST(SonarStandinPorts, ConsecutivePortsAreAFreePairAsTheSonarHasThem) {
    SonarStandin sonar({.consecutivePorts = true});
    ASSERT_TRUE(sonar.start());
    EXPECT_NE(sonar.commandPort(), 0);
    EXPECT_EQ(sonar.dataPort(), sonar.commandPort() + 1);
}

}  // namespace
}  // namespace qv::standin
