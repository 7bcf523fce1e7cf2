/*
 * Exercises FramedMessageReader through both ways of feeding it: bytes handed over with append and
 * taken with next, and bytes pulled from a socket with read. The helpers build messages in wire
 * form, join them with junk, and reduce the reader's results to a list of types to compare. In
 * both loops a positive result is a message length and 0 means no whole message is left for now.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/net/FramedMessageReader.h"
#include "tests/support/Wait.h"

namespace qv::net {
namespace {

using Bytes = std::vector<uint8_t>;

// One repeated fill byte can never form the marker pair 0x01 0x16, so the body adds no false
// match. The result is a copy, since m is gone on return.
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

// Call only after a positive result. The copy avoids a misaligned header access, as a message may
// start at an odd offset.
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
    // A -1 must not end the loop: in the oversized case, 5016 bytes against 4096, the small
    // message comes after it.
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
    // Offset 101 lies in the body, past the 16-byte header.
    std::memcpy(big.data() + 101, inner.data(), inner.size());  // at an odd offset
    FramedMessageReader r(2048);
    r.append(big);
    EXPECT_EQ(r.next(), -1);
    ASSERT_EQ(r.next(), 20);
    EXPECT_EQ(typeAt(r), KeepAliveMessage);
    EXPECT_EQ(r.message()[16], 0x07);
}

TEST(FramedReader, MessagesArrivingInPiecesOverASocket) {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto socket = ESocket::adoptConnection(fds[0]);
    socket->setFailurePauseMs(0);
    FramedMessageReader r(1 << 20);
    // 1 + 70016 + 20 = 70037 bytes: nine pieces of 7777 end at 69993, so both messages complete
    // only with the tenth, of 44 bytes.
    const Bytes all = Bytes{0x42} + wire(SonarDataMessage, 70'000, 0x33) + wire(KeepAliveMessage, 4);
    std::vector<uint16_t> types;
    for (size_t at = 0; at < all.size(); at += 7777) {
        const size_t n = std::min<size_t>(7777, all.size() - at);
        ASSERT_EQ(::write(fds[1], all.data() + at, n), static_cast<ssize_t>(n));
        // Draining before the next write keeps this single thread from blocking on a full socket
        // buffer.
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
