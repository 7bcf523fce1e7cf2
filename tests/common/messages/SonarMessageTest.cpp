/*
 * Checks the message block that travels on the wire: a 16-byte header followed directly by its
 * body in one allocation. Header bytes are compared with literal wire bytes, so a changed offset,
 * width or default is caught. The message tests then cover creation, copying, the limit on the
 * body size and the count of live blocks, and the last test looks up type names.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "common/messages/SonarMessageHeader.h"

namespace qv {
namespace {

std::vector<uint8_t> bytesOf(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}

TEST(SonarMessageHeader, InitGivesMarkerVersionAndZeros) {
    SonarMessageHeader header;
    // Starts from junk, so a byte that the initialiser fails to write shows up as 0xAB.
    std::memset(&header, 0xAB, sizeof(header));
    EXPECT_EQ(initMessageHeader(&header), &header);
    const std::vector<uint8_t> expected{0x01, 0x16, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytesOf(&header, sizeof(header)), expected);
    EXPECT_EQ(initMessageHeader(nullptr), nullptr);
}

TEST(SonarMessageHeader, FieldsLandAtTheirWireOffsets) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.session = SessionSonarCommand;
    h.type = SonarDataMessage;
    h.commandType = CommandReply;
    h.subsystem = SubsystemSideScan1;
    h.channel = 1;
    h.sequence = 7;
    h.bodySize = 0x01020304;
    // In order: marker (two bytes), version, session, type (two bytes, low first), command type,
    // subsystem, channel, sequence, two zero bytes, then the body size with its lowest byte first.
    const std::vector<uint8_t> expected{0x01, 0x16, 16, 250, 80, 0, 2, 21, 1, 7, 0, 0, 4, 3, 2, 1};
    EXPECT_EQ(bytesOf(&h, sizeof(h)), expected);
}

TEST(SonarMessage, BodylessMessageIsSixteenBytesOnTheWire) {
    SonarMessagePtr m = makeMessage(KeepAliveMessage, 0, CommandGet);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wireBytes().size(), 16u);
    EXPECT_EQ(m->bodySize(), 0u);
    EXPECT_TRUE(m->body().empty());
    EXPECT_EQ(m->header.marker, kMessageMarker);
    EXPECT_EQ(m->header.type, KeepAliveMessage);
    EXPECT_EQ(m->header.commandType, CommandGet);
}

TEST(SonarMessage, HeaderAndBodyAreOneContiguousBlock) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, 300, CommandReply);
    ASSERT_TRUE(m);
    for (uint8_t b : m->body()) ASSERT_EQ(b, 0);
    m->body()[0] = 0x5A;
    m->body()[299] = 0xA5;
    auto wire = m->wireBytes();
    ASSERT_EQ(wire.size(), 316u);
    // The wire bytes start at the message object itself, so header and body can be sent as one run
    // without being joined first.
    EXPECT_EQ(wire.data(), reinterpret_cast<const uint8_t*>(m.get()));
    EXPECT_EQ(wire[16], 0x5A);
    EXPECT_EQ(wire[315], 0xA5);
    // The body size sits at offset 12: 300 is 0x012C, so 2C comes first and then 01.
    EXPECT_EQ(wire[12], 300 & 0xFF);
    EXPECT_EQ(wire[13], 300 >> 8);
}

TEST(SonarMessage, CopyIsIndependentAndEqual) {
    SonarMessagePtr m = makeMessage(NmeaTextMessage, 20, CommandReply);
    ASSERT_TRUE(m);
    m->header.session = 1;
    // Differs from the version the initialiser sets, so a copy that rebuilt its header instead of
    // copying it would fail.
    m->header.version = 0x90;
    for (std::size_t i = 0; i < 20; ++i) m->body()[i] = static_cast<uint8_t>(i + 1);
    SonarMessagePtr c = copyMessage(*m);
    ASSERT_TRUE(c);
    EXPECT_NE(c.get(), m.get());
    EXPECT_EQ(std::vector<uint8_t>(c->wireBytes().begin(), c->wireBytes().end()),
              std::vector<uint8_t>(m->wireBytes().begin(), m->wireBytes().end()));
    m->body()[0] = 99;
    EXPECT_EQ(c->body()[0], 1);
}

TEST(SonarMessage, MakeFromHeaderAndBodyTakesSizeFromBody) {
    SonarMessageHeader h;
    initMessageHeader(&h);
    h.type = 4242;  // unknown types are carried like any other
    // This announced size must be ignored; the three bytes of the span decide.
    h.bodySize = 9999;
    const std::array<uint8_t, 3> body{1, 2, 3};
    SonarMessagePtr m = makeMessage(h, body);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.bodySize, 3u);
    EXPECT_EQ(m->header.type, 4242);
    EXPECT_EQ(m->body()[2], 3);
}

TEST(SonarMessage, LiveCountFollowsEveryBlock) {
    // Taken as the base because the count need not be zero when the test starts.
    const int64_t before = liveMessageCount();
    {
        SonarMessagePtr a = makeMessage(SonarDataMessage, 1000);
        SonarMessagePtr b = copyMessage(*a);
        EXPECT_EQ(liveMessageCount(), before + 2);
        a.reset();
        EXPECT_EQ(liveMessageCount(), before + 1);
    }
    // The copy is freed at the end of the scope, without an explicit reset.
    EXPECT_EQ(liveMessageCount(), before);
}

TEST(SonarMessage, BodySizeNeverReachesPastTheBlock) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, 8);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->setBodySize(4));
    EXPECT_EQ(m->wireBytes().size(), 20u);
    // The block was made for 8 bytes, so 9 is refused and the size stays at 4.
    EXPECT_FALSE(m->setBodySize(9));
    EXPECT_EQ(m->header.bodySize, 4u);
    // A header edited by hand to announce more than the block holds is cut to the block.
    m->header.bodySize = 1'000'000;
    // The limit is the 8 bytes allocated, not the 4 set last. The edited header field is not
    // trusted, and a copy carries the corrected size in its own header.
    EXPECT_EQ(m->bodySize(), 8u);
    EXPECT_EQ(m->body().size(), 8u);
    EXPECT_EQ(copyMessage(*m)->header.bodySize, 8u);
}

TEST(MessageTypes, NamesKnownTypesAndNothingElse) {
    EXPECT_EQ(messageTypeName(SonarDataMessage), "SonarDataMessage");
    EXPECT_EQ(messageTypeName(AdcWindowMessage), "AdcWindowMessage");
    EXPECT_EQ(messageTypeName(1183), "MultiPulseCalibrationCommand");
    // An unknown type gives an empty name, although a message of that type can still be made and
    // carried.
    EXPECT_TRUE(messageTypeName(4242).empty());
    EXPECT_TRUE(messageTypeName(0).empty());
}

}  // namespace
}  // namespace qv
