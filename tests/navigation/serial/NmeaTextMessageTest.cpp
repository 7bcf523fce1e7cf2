#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "navigation/serial/NmeaTextMessage.h"

namespace qv {
namespace {

TEST(NmeaTextMessage, HeaderAndBodyLayout) {
    const std::string text = "$GPHDT,12.3,T\n";
    auto m = makeNmeaTextMessage(text, 0x103, {1'700'000'000, 999});
    ASSERT_EQ(m.size(), 16u + 12u + text.size() + 1u);
    const uint8_t header[16] = {0x01, 0x16, 16, 0, 0xD2, 0x07, 2, 100, 0x03, 0, 0, 0,
                                static_cast<uint8_t>(text.size() + 13), 0, 0, 0};
    EXPECT_EQ(std::memcmp(m.data(), header, 16), 0);
    EXPECT_EQ(m[16 + 8], 3);  // source class of the serial readers
    EXPECT_EQ(m[16 + 9], 0);
    EXPECT_EQ(m.back(), 0);

    auto f = readNmeaTextMessage(m.data(), m.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, text);
    EXPECT_EQ(f->time.seconds, 1'700'000'000);
    EXPECT_EQ(f->time.milliseconds, 999);
    EXPECT_EQ(f->channel, 3);
    EXPECT_EQ(f->sourceClass, 3);
}

TEST(NmeaTextMessage, ReadingDoesNotTrustTheBytes) {
    auto good = makeNmeaTextMessage("$GPZDA\n", 1, {});
    EXPECT_FALSE(readNmeaTextMessage(good.data(), 15));                  // short of a header
    EXPECT_FALSE(readNmeaTextMessage(good.data(), good.size() - 1));     // size disagrees
    auto wrongType = good;
    wrongType[4] = 0xD3;
    EXPECT_FALSE(readNmeaTextMessage(wrongType.data(), wrongType.size()));
    auto shortBody = makeNmeaTextMessage("", 1, {});
    shortBody.resize(16 + 8);
    shortBody[12] = 8;
    EXPECT_FALSE(readNmeaTextMessage(shortBody.data(), shortBody.size()));  // no room for fields
    auto noNul = good;
    noNul.back() = 'X';  // the text runs to the end of the body and no further
    auto f = readNmeaTextMessage(noNul.data(), noNul.size());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->text, "$GPZDA\nX");
}

}  // namespace
}  // namespace qv
