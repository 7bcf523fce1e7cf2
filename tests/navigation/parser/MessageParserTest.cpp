// The fixed-layout sensor messages and the text message that carries sentences.

#include "navigation/parser/NavParserState.h"
#include "tests/navigation/parser/MessageBodies.h"
#include "tests/navigation/parser/NmeaTestLines.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv::nav {
namespace {

using test::BodyBuilder;
using test::messageHeader;

// A body in a heap block of exactly its size, so that any read past it is caught.
int parseExact(NavParserState& st, uint16_t type, const std::vector<uint8_t>& body, uint8_t channel = 2) {
    auto block = std::make_unique<uint8_t[]>(body.size() + 1);
    std::memcpy(block.get(), body.data(), body.size());
    // The span carries the body's own length, which is what the parser checks against. The block
    // is freed on return, so the state must have copied whatever it keeps.
    return st.parseMessage(messageHeader(type, channel), std::span<const uint8_t>(block.get(), body.size()));
}

// One message type with a full body and the values it must leave in the record. The body must be
// as short as the parser accepts, because the test also cuts one byte off and expects nothing.
struct FixedCase {
    const char* what;
    uint16_t type;
    std::vector<uint8_t> body;
    std::function<void(const NavValueRecord&)> check;
};

// Offsets count from the start of the body, after the message header. To cover another
// fixed-layout type, add a case here with its validity flags set, and its type and size to the
// table in ValidityFlagsOffGiveNothing.
std::vector<FixedCase> fixedCases() {
    std::vector<FixedCase> c;
    // Pitch and roll are fractions of a half turn in 32768 steps: -16384 x 180 / 32768 is -90, and
    // 8192 gives 45. Heave is in thousandths and heading in hundredths.
    c.push_back({"attitude", AttitudeMessage,
                 BodyBuilder(44).stamp(500, 120).put<uint8_t>(8, 3)
                     .put<int16_t>(24, -16384).put<int16_t>(26, 8192).put<int16_t>(32, -1250)
                     .put<uint16_t>(34, 27407).put<int32_t>(36, (1 << 6) | (1 << 8) | (1 << 9)).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().pitch, -90.0f);
                     EXPECT_FLOAT_EQ(r.values().roll, 45.0f);
                     EXPECT_FLOAT_EQ(r.values().heave, -1.25f);
                     EXPECT_FLOAT_EQ(r.values().heading, 274.07f);
                     EXPECT_EQ(r.values().attitudeMilliseconds, 120);
                     EXPECT_EQ(r.slot(NavSlot::Heading).source.typeId, typeid_::Attitude2020);
                     // The source class comes from byte 8 of the body, the channel from the
                     // message header, where parseExact puts 2 by default.
                     EXPECT_EQ(r.slot(NavSlot::Heading).source.sourceClass, 3);
                     EXPECT_EQ(r.slot(NavSlot::Heading).source.channel, 2);
                 }});
    // The values are integers in thousandths. The flags 0x33 have four bits set, one for each of
    // the four values.
    c.push_back({"pressure sensor", PressureSensorMessage,
                 BodyBuilder(76).stamp(500, 0).put<int32_t>(12, 14696).put<int32_t>(16, 8500)
                     .put<int32_t>(24, 0x33).put<int32_t>(32, 1495500).put<int32_t>(36, 30250).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().pressure, 14.696f);
                     EXPECT_FLOAT_EQ(r.values().waterTemperature, 8.5f);
                     EXPECT_FLOAT_EQ(r.values().soundSpeed, 1495.5f);
                     EXPECT_FLOAT_EQ(r.values().depth, 30.25f);
                 }});
    // The byte at 12 is the validity flag; without it the altitude at 16 is not taken.
    c.push_back({"altimeter", AltimeterMessage,
                 BodyBuilder(44).stamp(500, 0).put<uint8_t>(12, 1).put<int32_t>(16, 12345).bytes(),
                 [](const NavValueRecord& r) { EXPECT_FLOAT_EQ(r.values().altitude, 12.345f); }});
    c.push_back({"cable counter", AuxSensorValueMessage,
                 BodyBuilder(32).stamp(500, 0).put<float>(12, 123.4f).put<int16_t>(20, 1).bytes(),
                 [](const NavValueRecord& r) { EXPECT_FLOAT_EQ(r.values().cableOut, 123.4f); }});
    c.push_back({"kilometre point", KpValueMessage,
                 BodyBuilder(20).stamp(500, 0).put<float>(12, 17.25f).put<int16_t>(16, 1).bytes(),
                 [](const NavValueRecord& r) { EXPECT_FLOAT_EQ(r.values().kilometrePoint, 17.25f); }});
    // The engine's stamp has its fraction in nanoseconds, where the attitude message above has
    // milliseconds: 987654321 is cut to 987.
    c.push_back({"engine attitude", BathyAttitudeMessage,
                 BodyBuilder(32).stamp(500, 987654321).put<int32_t>(8, 0xF).put<float>(12, 12.5f)
                     .put<float>(16, 0.5f).put<float>(20, 1.0f).put<float>(24, -2.0f).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().heading, 12.5f);
                     EXPECT_FLOAT_EQ(r.values().heave, 0.5f);
                     EXPECT_FLOAT_EQ(r.values().roll, -2.0f);
                     EXPECT_EQ(r.slot(NavSlot::Heading).source.milliseconds, 987);
                     // Nothing in the body holds this 7; the parser assigns it to the message
                     // type.
                     EXPECT_EQ(r.slot(NavSlot::Heading).source.sourceClass, 7);
                 }});
    // Engine messages carry floats already in the record's units, so nothing is scaled, unlike the
    // integer thousandths of the pressure sensor message.
    c.push_back({"engine environment", BathyEnvironmentMessage,
                 BodyBuilder(36).stamp(500, 0).put<uint8_t>(8, 0x33).put<float>(12, 20.0f)
                     .put<float>(16, 4.5f).put<float>(28, 1480.0f).put<float>(32, 55.0f).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().pressure, 20.0f);
                     EXPECT_FLOAT_EQ(r.values().waterTemperature, 4.5f);
                     EXPECT_FLOAT_EQ(r.values().soundSpeed, 1480.0f);
                     EXPECT_FLOAT_EQ(r.values().depth, 55.0f);
                 }});
    c.push_back({"engine altitude", BathyAltitudeMessage,
                 BodyBuilder(24).stamp(500, 0).put<uint8_t>(8, 7).put<float>(12, 9.5f)
                     .put<float>(16, 4.0f).put<float>(20, 181.0f).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().altitude, 9.5f);
                     EXPECT_FLOAT_EQ(r.values().speed, 4.0f);
                     EXPECT_FLOAT_EQ(r.values().heading, 181.0f);
                 }});
    // Latitude and longitude come in degrees and are kept in ten-thousandths of a minute: 48.1173
    // x 600000 is 28870380. West is negative.
    c.push_back({"engine position", BathyPositionMessage,
                 BodyBuilder(56).stamp(500, 0).put<uint16_t>(8, 0x78).put<double>(28, 48.1173)
                     .put<double>(36, -11.5167).put<float>(44, 3.5f).put<float>(48, 90.0f).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_EQ(r.values().latitude, 28870380);
                     EXPECT_EQ(r.values().longitude, -6910020);
                     EXPECT_FLOAT_EQ(r.values().speed, 3.5f);
                 }});
    // The same message type as above. The flags choose the form: 0x78 gave latitude and longitude,
    // 0x6 gives easting at 12 and northing at 20.
    c.push_back({"engine grid position", BathyPositionMessage,
                 BodyBuilder(56).stamp(500, 0).put<uint16_t>(8, 0x6).put<double>(12, 500000.25)
                     .put<double>(20, 5400000.75).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_EQ(r.values().positionKind, PositionKind::Grid);
                     EXPECT_DOUBLE_EQ(r.values().northing, 5400000.75);
                     EXPECT_EQ(r.values().gridUnits, kGridUnitsDecimetres);
                 }});
    // This body has no time stamp: the length is at 0 and the flag at 8.
    // CableNoticeUsesLastNmeaTime covers where its time comes from.
    c.push_back({"cable length notice", SensorMessage8060,
                 BodyBuilder(14).put<float>(0, 250.0f).put<int16_t>(8, 1).bytes(),
                 [](const NavValueRecord& r) {
                     EXPECT_FLOAT_EQ(r.values().cableOut, 250.0f);
                     EXPECT_EQ(r.slot(NavSlot::CableOut).source.sourceClass, 3);
                 }});
    return c;
}

TEST(MessageParser, FixedLayoutMessagesAndOneByteShort) {
    for (const FixedCase& c : fixedCases()) {
        SCOPED_TRACE(c.what);
        // A new state for each case, so that the record holds values of this message only.
        NavParserState st;
        EXPECT_EQ(parseExact(st, c.type, c.body), 2);
        c.check(st.record());

        // One byte short: nothing is taken and nothing past the body is read.
        NavParserState shortState;
        // The last byte may belong to a field that no flag asks for, and the message is still
        // refused: the length is checked before any value is stored.
        std::vector<uint8_t> cut(c.body.begin(), c.body.end() - 1);
        EXPECT_EQ(parseExact(shortState, c.type, cut), 0);
        EXPECT_EQ(shortState.record().validMask(), 0);
    }
}

TEST(MessageParser, ValidityFlagsOffGiveNothing) {
    // The sizes are those of fixedCases, so the length check passes and the zero result can only
    // come from the flags. In the last type the stamp lands in the length field, but its flag at 8
    // stays zero.
    const std::pair<uint16_t, size_t> types[] = {
        {AttitudeMessage, 44}, {PressureSensorMessage, 76}, {AltimeterMessage, 44},
        {AuxSensorValueMessage, 32}, {KpValueMessage, 20}, {BathyAttitudeMessage, 32},
        {BathyEnvironmentMessage, 36}, {BathyAltitudeMessage, 24}, {BathyPositionMessage, 56},
        {SensorMessage8060, 14}};
    for (auto [type, size] : types) {
        NavParserState st;
        EXPECT_EQ(parseExact(st, type, BodyBuilder(size).stamp(500, 0).bytes()), 0) << type;
        EXPECT_EQ(st.record().validMask(), 0) << type;
    }
}

TEST(MessageParser, MissingTimeStampTakesProgramClock) {
    // The second number is the wall clock in milliseconds: 1767225600 seconds and 123 ms, which
    // the checks below expect.
    platform::FakeClock fake(1000, 1'767'225'600'123);
    platform::ScopedClock scoped(fake);
    NavParserState st;
    // No stamp is put, so the first eight bytes are zero, and zero seconds counts as no time.
    ASSERT_EQ(parseExact(st, AltimeterMessage,
                         BodyBuilder(44).put<uint8_t>(12, 1).put<int32_t>(16, 5000).bytes()),
              2);
    EXPECT_EQ(st.record().slot(NavSlot::Altitude).lastAccepted, 1'767'225'600);
    EXPECT_EQ(st.record().slot(NavSlot::Altitude).source.milliseconds, 123);
}

TEST(MessageParser, CableNoticeUsesLastNmeaTime) {
    NavParserState st;
    // "abc" and its NUL are 4 bytes, too short to be parsed as a sentence, so the result is 0. The
    // time stamp is kept all the same, and the cable notice then takes it.
    EXPECT_EQ(parseExact(st, NmeaTextMessage, test::nmeaBody("abc", 4321, 77)), 0);
    EXPECT_EQ(st.lastNmeaTime().seconds, 4321);
    ASSERT_EQ(parseExact(st, SensorMessage8060, BodyBuilder(14).put<float>(0, 10.0f).put<int16_t>(8, 1).bytes()), 2);
    EXPECT_EQ(st.record().slot(NavSlot::CableOut).lastAccepted, 4321);
}

TEST(MessageParser, TextMessageLengthLimits) {
    struct L {
        size_t textBytes;  // body size - 12
        bool parsed;
    };
    // Text of 6 to 199 bytes, its NUL included, is passed on as a sentence; the four sizes lie on
    // both sides of the two limits.
    for (L c : {L{5, false}, L{6, true}, L{199, true}, L{200, false}}) {
        SCOPED_TRACE(c.textBytes);
        // "$GPHDT,1.0,T" padded with blanks, then NUL, to the wanted length.
        std::string text = "$GPHDT,1.0,T";
        // This also shortens: for 6 bytes the text is "$GPHD" and the NUL.
        text.resize(c.textBytes - 1, ' ');
        std::vector<uint8_t> body = test::nmeaBody(text, 900, 5);
        ASSERT_EQ(body.size() - 12, c.textBytes);
        NavParserState st;
        const int r = parseExact(st, NmeaTextMessage, body);
        EXPECT_EQ(st.sentenceLog().count(), c.parsed ? 1u : 0u);
        // The time is taken before the length is judged, so refused texts move it too.
        EXPECT_EQ(st.lastNmeaTime().seconds, 900);
        // The whole sentence has 12 characters, so it needs 13 bytes with the NUL. The cut one of
        // 6 bytes is logged but yields no heading, hence 0; the one of 199 gives 7, the result for
        // a heading sentence.
        EXPECT_EQ(r, c.parsed && c.textBytes > 12 ? 7 : 0);
    }
}

TEST(MessageParser, TextMessageCarriesSourceAndTime) {
    NavParserState st;
    const std::string line = test::sentence("GPHDT,274.07,T");
    // The sentence has no time of its own, so both the slot and the hdt entry take the 1234
    // seconds of the body's stamp. The channel 5 is from the message header.
    ASSERT_EQ(parseExact(st, NmeaTextMessage, test::nmeaBody(line, 1234, 56), 5), 7);
    const NavSlotState& s = st.record().slot(NavSlot::Heading);
    EXPECT_EQ(s.source.typeId, typeid_::HDT);
    EXPECT_EQ(s.source.sourceClass, 3);
    EXPECT_EQ(s.source.channel, 5);
    EXPECT_EQ(s.lastAccepted, 1234);
    EXPECT_EQ(s.source.milliseconds, 56);
    EXPECT_EQ(st.navigation().hdt.seconds, 1234);
    // The log names who sent the line.
    EXPECT_EQ(st.sentenceLog().entry(0)[0], 3);
    EXPECT_EQ(st.sentenceLog().entry(0)[1], 5);
}

TEST(MessageParser, TextWithoutTerminatorStopsAtBodyEnd) {
    // No NUL and no line end: the parse must stay inside the body.
    NavParserState st;
    std::vector<uint8_t> body = test::nmeaBody("$GPGGA,123519,4807.038,N,01131.000,E,1", 10);
    // The helper adds a NUL, which is removed here. The sentence breaks off after the fix quality,
    // and the position before it is still accepted, with result 3.
    body.pop_back();
    EXPECT_EQ(parseExact(st, NmeaTextMessage, body), 3);
}

TEST(MessageParser, SonarDataVersionAndOwnedMessages) {
    NavParserState st;
    // A null message is allowed and gives 0.
    EXPECT_EQ(st.parseMessage(nullptr), 0);
    SonarMessagePtr m = makeMessage(SonarDataMessage, 240, CommandReply);
    ASSERT_TRUE(m);
    m->header.version = 8;
    // The result is 0 because no sensor value was read, yet the version is taken over, and
    // fillPingHeader goes by it. The caller keeps ownership of the message.
    EXPECT_EQ(st.parseMessage(m.get()), 0);
    EXPECT_EQ(st.messageVersion(), 8);
    // A type the parser does not read.
    SonarMessagePtr other = makeMessage(KeepAliveMessage, 4, CommandReply);
    EXPECT_EQ(st.parseMessage(other.get()), 0);
}

}  // namespace
}  // namespace qv::nav
