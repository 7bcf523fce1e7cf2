/*
 * Checks an NMEA text message byte by byte as it goes on the wire, then reads back good messages
 * and ones with a wrong type, a short body or no final NUL.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/messages/MessageTypes.h"
#include "navigation/serial/NmeaTextMessage.h"

namespace qv {
namespace {

TEST(NmeaTextMessage, HeaderAndBodyLayout) {
    const std::string text = "$GPHDT,12.3,T\n";
    // 0x103 does not fit the one-byte channel, so the header carries its low byte, 3.
    SonarMessagePtr m = makeNmeaTextMessage(text, 0x103, {1'700'000'000, 999});
    ASSERT_TRUE(m);
    const uint8_t header[16] = {0x01, 0x16, 16, 0, 0xD2, 0x07, 2, 100, 0x03, 0, 0, 0,
                                static_cast<uint8_t>(text.size() + 13), 0, 0, 0};
    auto wire = m->wireBytes();
    ASSERT_EQ(wire.size(), 16u + 12u + text.size() + 1u);
    EXPECT_EQ(std::memcmp(wire.data(), header, 16), 0);
    // Little-endian: 1,700,000,000 is 0x6553F100 and 999 is 0x03E7, followed by source class 3 and
    // sub-class 0.
    const uint8_t prefix[12] = {0x00, 0xF1, 0x53, 0x65, 0xE7, 0x03, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(std::memcmp(wire.data() + 16, prefix, 12), 0);
    EXPECT_EQ(wire.back(), 0);

    auto f = readNmeaTextMessage(*m);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, text);
    EXPECT_EQ(f->time, (TimeStamp{1'700'000'000, 999}));
    EXPECT_EQ(f->sourceClass, 3);
    EXPECT_EQ(f->sourceSubClass, 0);
}

TEST(NmeaTextMessage, ReadingDoesNotTrustTheBytes) {
    SonarMessagePtr other = makeMessage(MessageType::NmeaTextMessage + 1, 20);
    EXPECT_FALSE(readNmeaTextMessage(*other));
    // Eleven bytes are one short of the 12 in front of the text, so reading is refused; exactly
    // 12, as further down, give an empty text.
    SonarMessagePtr shortBody = makeMessage(MessageType::NmeaTextMessage, 11);
    EXPECT_FALSE(readNmeaTextMessage(*shortBody));
    SonarMessagePtr noNul = makeNmeaTextMessage("$GPZDA\n", 1, {});
    noNul->body().back() = 'X';  // the text runs to the end of the body and no further
    auto f = readNmeaTextMessage(*noNul);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "$GPZDA\nX");
    SonarMessagePtr empty = makeMessage(MessageType::NmeaTextMessage, 12);
    EXPECT_EQ(readNmeaTextMessage(*empty)->text, "");
}

}  // namespace
}  // namespace qv
