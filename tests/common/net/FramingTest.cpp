#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/net/FramedMessageReader.h"
#include "common/net/SonarMessageHandler.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes wire(uint16_t type, uint32_t bodySize, uint8_t fill = 0) {
    SonarMessagePtr m = makeMessage(type, bodySize);
    std::memset(m->body().data(), fill, bodySize);
    auto w = m->wireBytes();
    return Bytes(w.begin(), w.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes [from, to) of a message: a piece of it as a network may deliver it.
Bytes part(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
}

// A connected pair: `reader` is the ESocket under test, `peer` the raw far end.
class FramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        reader = ESocket::adoptConnection(fds[0]);
        reader->setFailurePauseMs(0);
        peer = fds[1];
    }
    void TearDown() override {
        if (peer >= 0) ::close(peer);
    }
    void send(const Bytes& bytes) {
        ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The first non-zero result of a reader of the capacity given (one reader per test).
    int next(uint32_t capacity) {
        if (!framed) framed.emplace(capacity);
        int n = 0;
        test::waitUntil([&] {
            n = framed->read(*reader);
            return n != 0;
        }, 2000);
        return n;
    }
    // The bytes of the message r gives once one is whole (empty on -1 or none in time).
    Bytes nextMessage(FramedMessageReader& r) {
        int n = 0;
        test::waitUntil([&] { return (n = r.read(*reader)) != 0; });
        return n > 0 ? Bytes(r.message(), r.message() + n) : Bytes{};
    }
    uint16_t typeInBuffer() const { return framed->header().type; }
    uint8_t bodyByte(size_t at) const { return framed->message()[kMessageHeaderSize + at]; }

    std::unique_ptr<ESocket> reader;
    int peer = -1;
    std::optional<FramedMessageReader> framed;
};

TEST_F(FramingTest, MarkerBehindEvenJunkIsFound) {
    send(Bytes{0x00, 0x00} + wire(KeepAliveMessage, 4, 0x55));
    ASSERT_EQ(next(2048), 20);
    EXPECT_EQ(typeInBuffer(), KeepAliveMessage);
    EXPECT_EQ(bodyByte(0), 0x55);
}

TEST_F(FramingTest, MarkerAtAnOddOffsetIsFound) {
    // 0x00, message A at offset 1, then a lone marker byte before message B: both are found.
    send(Bytes{0x00} + wire(KeepAliveMessage, 4) + Bytes{0x01} + wire(ShutdownMessage, 4));
    ASSERT_EQ(next(2048), 20);
    EXPECT_EQ(typeInBuffer(), KeepAliveMessage);
    ASSERT_EQ(next(2048), 20);
    EXPECT_EQ(typeInBuffer(), ShutdownMessage);
}

TEST_F(FramingTest, EmptyBodyGivesTheHeaderLength) {
    send(wire(KeepAliveMessage, 0));
    EXPECT_EQ(next(16), 16);
}

TEST_F(FramingTest, OversizedMessageFailsWithoutReadingItsBody) {
    // A 3000-byte message whose body holds, at an even offset, a whole small message: the
    // reader refuses the big one and then finds the small one inside its unread body.
    Bytes big = wire(SonarDataMessage, 3000 - 16);
    Bytes inner = wire(KeepAliveMessage, 4, 0x07);
    std::memcpy(big.data() + 100, inner.data(), inner.size());
    send(big);
    ASSERT_EQ(next(2048), -1);
    EXPECT_EQ(reader->checkConnection(), 0);
    ASSERT_EQ(next(2048), 20);
    EXPECT_EQ(typeInBuffer(), KeepAliveMessage);
    EXPECT_EQ(bodyByte(0), 0x07);
}

TEST_F(FramingTest, HugeAnnouncedBodyIsRefused) {
    Bytes header = wire(SonarDataMessage, 0);
    const uint32_t huge = 0xFFFFFFF0u;
    std::memcpy(header.data() + 12, &huge, sizeof huge);
    send(header);
    EXPECT_EQ(next(1 << 20), -1);
}

TEST_F(FramingTest, NothingGivesZero) {
    FramedMessageReader r(64);
    EXPECT_EQ(r.read(*reader), 0);
    EXPECT_TRUE(reader->hasConnection());
}

TEST_F(FramingTest, PeerClosingBetweenMessagesFailsAndCloses) {
    ::close(peer);
    peer = -1;
    EXPECT_EQ(next(64), -1);
    EXPECT_FALSE(reader->hasConnection());
}

TEST_F(FramingTest, PeerClosingMidHeaderFailsAndCloses) {
    Bytes w = wire(KeepAliveMessage, 4);
    send(Bytes(w.begin(), w.begin() + 9));
    ::close(peer);
    peer = -1;
    EXPECT_EQ(next(64), -1);
    EXPECT_FALSE(reader->hasConnection());
}

// A message the network cuts anywhere, its pieces arriving between calls (the fake clock
// moving 1.5 s between them, so that a body may take several seconds to come whole): each
// call gives 0 and keeps its place, the message comes whole, no byte is thrown away and the
// message after it is found where it begins.
TEST_F(FramingTest, AMessageCutAnywhereIsTakenWholeByLaterCalls) {
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    const Bytes message = wire(SonarDataMessage, 1000, 0x5A);
    const size_t all = message.size();
    struct Case {
        const char* what;
        Bytes before;              // what the peer sent ahead of the message
        std::vector<size_t> cuts;  // where the message is cut
    };
    const Case cases[] = {
        {"after 1 byte", {}, {1}},
        {"after the marker", {}, {2}},
        {"after 3 bytes", {}, {3}},
        {"one byte short of the header", {}, {15}},
        {"after the header", {}, {16}},
        {"in the body", {}, {17, 300, 700}},
        {"one byte short of the end", {}, {all - 1}},
        {"marker, header, body", {}, {2, 16}},
        {"a body byte by byte at first", {}, {16, 17, 18, 19}},
        {"after garbage", {0x42, 0x00, 0x17}, {1, 16}},
        {"after an odd glitch", {0x01}, {2, 500}},
        {"after a false marker", {0x01, 0x17, 0x16}, {3, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FramedMessageReader r(4096);
        send(c.before);
        size_t from = 0;
        for (size_t cut : c.cuts) {
            send(part(message, from, cut));
            from = cut;
            EXPECT_EQ(r.read(*reader), 0);
            EXPECT_TRUE(r.midMessage());
            clock.advance(1500);
        }
        send(part(message, from, all));
        EXPECT_EQ(nextMessage(r), message);
        const Bytes after = wire(KeepAliveMessage, 4, 0x11);
        send(after);
        EXPECT_EQ(nextMessage(r), after);
        EXPECT_EQ(r.discardedBytes(), c.before.size());
        EXPECT_TRUE(reader->hasConnection());
    }
}

// A peer that stops inside a message has failed: once no byte came for the socket's
// read-completion time-out the link is closed (and reconnects as after any failure); until
// then the message is waited for. Its bytes are never scanned as garbage.
TEST_F(FramingTest, APeerThatStopsInsideAMessageFailsTheLinkAfterItsTimeOut) {
    test::FakeClock clock;
    test::ScopedClock useClock(clock);
    reader->setReadCompletionTimeoutMs(3000);
    const Bytes message = wire(SonarDataMessage, 1000);
    FramedMessageReader r(4096);
    send(part(message, 0, 40));
    EXPECT_EQ(r.read(*reader), 0);
    clock.advance(3000);
    EXPECT_EQ(r.read(*reader), 0);
    EXPECT_TRUE(reader->hasConnection());
    clock.advance(1);
    EXPECT_EQ(r.read(*reader), -1);
    EXPECT_FALSE(reader->hasConnection());
    EXPECT_FALSE(r.midMessage());
    EXPECT_EQ(r.discardedBytes(), 0u);
}

// A message larger than the capacity, its header in pieces: refused once its length is known,
// the link kept, and the next message found behind it.
TEST_F(FramingTest, AMessageLargerThanTheCapacityIsRefusedOnceItsHeaderIsWhole) {
    const Bytes big = wire(SonarDataMessage, 5000);
    FramedMessageReader r(4096);
    send(part(big, 0, 3));
    EXPECT_EQ(r.read(*reader), 0);
    send(part(big, 3, 16));
    EXPECT_EQ(r.read(*reader), -1);
    EXPECT_TRUE(reader->hasConnection());
    send(part(big, 16, big.size()));
    const Bytes after = wire(KeepAliveMessage, 4, 0x22);
    send(after);
    EXPECT_EQ(nextMessage(r), after);
}

TEST_F(FramingTest, PutWritesWholeMessagesOnly) {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, 4);
    EXPECT_EQ(putSonarMessage(reader.get(), m.get(), 1000), 20);
    uint8_t got[20];
    ASSERT_EQ(::read(peer, got, sizeof got), 20);
    EXPECT_EQ(std::memcmp(got, m->wireBytes().data(), 20), 0);

    EXPECT_EQ(putSonarMessage(nullptr, m.get(), 1000), 0);
    EXPECT_EQ(putSonarMessage(reader.get(), nullptr, 1000), 0);
    m->header.marker = 0x1602;
    EXPECT_EQ(putSonarMessage(reader.get(), m.get(), 1000), 0);
    m->header.marker = kMessageMarker;
    m->header.bodySize = 400;  // more than the block holds
    EXPECT_EQ(putSonarMessage(reader.get(), m.get(), 1000), 0);
    // Nothing of the refused messages reached the peer.
    uint8_t byte;
    EXPECT_EQ(::recv(peer, &byte, 1, MSG_DONTWAIT), -1);
}

TEST_F(FramingTest, PutWaitsAtLeastOneSecondForAPeerThatDoesNotRead) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, 8u << 20);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(putSonarMessage(reader.get(), m.get(), 50), -1);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(kPutTimeoutMinMs));
}

}  // namespace
}  // namespace qv::net
