#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/net/FramedMessageReader.h"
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

uint16_t typeAt(const FramedMessageReader& r) {
    SonarMessageHeader h;
    std::memcpy(&h, r.message(), sizeof h);
    return h.type;
}

// Every whole message the reader finds in bytes, by type.
std::vector<uint16_t> framed(const Bytes& bytes, uint32_t capacity = 4096) {
    FramedMessageReader r(capacity);
    r.append(bytes);
    std::vector<uint16_t> types;
    for (int n = r.next(); n != 0; n = r.next()) {
        if (n > 0) types.push_back(typeAt(r));
    }
    return types;
}

TEST(FramedReader, FindsTheMarkerAtAnyOffset) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<uint16_t> types;
    };
    const Case cases[] = {
        {"aligned", wire(KeepAliveMessage, 4) + wire(ShutdownMessage, 4), {KeepAliveMessage, ShutdownMessage}},
        {"odd junk", Bytes{0x00} + wire(KeepAliveMessage, 4) + Bytes{0x00} + wire(ShutdownMessage, 4),
         {KeepAliveMessage, ShutdownMessage}},
        {"repeated first byte", Bytes{0x01, 0x01, 0x01} + wire(KeepAliveMessage, 4), {KeepAliveMessage}},
        {"false marker start", Bytes{0x01, 0x17, 0x16} + wire(KeepAliveMessage, 4), {KeepAliveMessage}},
        {"empty body", wire(KeepAliveMessage, 0), {KeepAliveMessage}},
        {"oversized then small", wire(SonarDataMessage, 5000) + wire(KeepAliveMessage, 4), {KeepAliveMessage}},
    };
    for (const Case& c : cases) EXPECT_EQ(framed(c.bytes), c.types) << c.what;
}

TEST(FramedReader, OversizedMessageFailsAndTheSearchGoesOnInsideIt) {
    Bytes big = wire(SonarDataMessage, 3000 - 16);
    Bytes inner = wire(KeepAliveMessage, 4, 0x07);
    std::memcpy(big.data() + 101, inner.data(), inner.size());  // at an odd offset
    FramedMessageReader r(2048);
    r.append(big);
    EXPECT_EQ(r.next(), -1);
    ASSERT_EQ(r.next(), 20);
    EXPECT_EQ(typeAt(r), KeepAliveMessage);
    EXPECT_EQ(r.message()[16], 0x07);
}

// A reader over one end of a connected pair whose other end the test writes, on a fake clock.
class FramedReaderPieces : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        socket = ESocket::adoptConnection(fds[0]);
        socket->setFailurePauseMs(0);
        peer = fds[1];
    }
    void TearDown() override { ::close(peer); }
    void send(std::span<const uint8_t> bytes) {
        ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The bytes of the message the reader gives, once one is whole (empty on -1 or none).
    Bytes nextMessage(FramedMessageReader& r) {
        int n = 0;
        test::waitUntil([&] { return (n = r.read(*socket)) != 0; });
        return n > 0 ? Bytes(r.message(), r.message() + n) : Bytes{};
    }

    platform::FakeClock clock;
    platform::ScopedClock scoped{clock};
    std::unique_ptr<ESocket> socket;
    int peer = -1;
};

// A message the network cuts anywhere, its pieces arriving between calls (the fake clock
// moving 1.5 s between them, so that a body may take several seconds to come whole): each
// call gives 0 and keeps its place, the message comes whole, no byte is thrown away and the
// message after it is found where it begins.
TEST_F(FramedReaderPieces, AMessageCutAnywhereIsTakenWholeByLaterCalls) {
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
            send(std::span<const uint8_t>(message).subspan(from, cut - from));
            from = cut;
            EXPECT_EQ(r.read(*socket), 0);
            EXPECT_TRUE(r.midMessage());
            clock.advance(1500);
        }
        send(std::span<const uint8_t>(message).subspan(from) );
        EXPECT_EQ(nextMessage(r), message);
        const Bytes after = wire(KeepAliveMessage, 4, 0x11);
        send(after);
        EXPECT_EQ(nextMessage(r), after);
        EXPECT_EQ(r.discardedBytes(), c.before.size());
        EXPECT_TRUE(socket->hasConnection());
    }
}

// A peer that stops inside a message has failed: once no byte came for the socket's
// read-completion time-out the link is closed (and reconnects as after any failure); until
// then the message is waited for. Its bytes are never scanned as garbage.
TEST_F(FramedReaderPieces, APeerThatStopsInsideAMessageFailsTheLinkAfterItsTimeOut) {
    socket->setReadCompletionTimeoutMs(3000);
    const Bytes message = wire(SonarDataMessage, 1000);
    FramedMessageReader r(4096);
    send(std::span<const uint8_t>(message).first(40));
    EXPECT_EQ(r.read(*socket), 0);
    clock.advance(3000);
    EXPECT_EQ(r.read(*socket), 0);
    EXPECT_TRUE(socket->hasConnection());
    clock.advance(1);
    EXPECT_EQ(r.read(*socket), -1);
    EXPECT_FALSE(socket->hasConnection());
    EXPECT_FALSE(r.midMessage());
    EXPECT_EQ(r.discardedBytes(), 0u);
}

// A message larger than the capacity, its header in pieces: refused once its length is known,
// the link kept, and the next message found behind it.
TEST_F(FramedReaderPieces, AMessageLargerThanTheCapacityIsRefusedOnceItsHeaderIsWhole) {
    const Bytes big = wire(SonarDataMessage, 5000);
    FramedMessageReader r(4096);
    send(std::span<const uint8_t>(big).first(3));
    EXPECT_EQ(r.read(*socket), 0);
    send(std::span<const uint8_t>(big).subspan(3, 13));
    EXPECT_EQ(r.read(*socket), -1);
    EXPECT_TRUE(socket->hasConnection());
    send(std::span<const uint8_t>(big).subspan(16));
    const Bytes after = wire(KeepAliveMessage, 4, 0x22);
    send(after);
    EXPECT_EQ(nextMessage(r), after);
}

TEST(FramedReader, MessagesArrivingInPiecesOverASocket) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto socket = ESocket::adoptConnection(fds[0]);
    socket->setFailurePauseMs(0);
    FramedMessageReader r(1 << 20);
    const Bytes all = Bytes{0x42} + wire(SonarDataMessage, 70'000, 0x33) + wire(KeepAliveMessage, 4);
    std::vector<uint16_t> types;
    for (size_t at = 0; at < all.size(); at += 7777) {
        const size_t n = std::min<size_t>(7777, all.size() - at);
        ASSERT_EQ(::write(fds[1], all.data() + at, n), static_cast<ssize_t>(n));
        for (int got = r.read(*socket); got != 0; got = r.read(*socket)) {
            ASSERT_GT(got, 0);
            types.push_back(typeAt(r));
        }
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{SonarDataMessage, KeepAliveMessage}));
    ::close(fds[1]);
    EXPECT_TRUE(test::waitUntil([&] { return r.read(*socket) == -1; }));
    EXPECT_FALSE(socket->hasConnection());
}

}  // namespace
}  // namespace qv::net
