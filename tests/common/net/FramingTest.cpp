#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
