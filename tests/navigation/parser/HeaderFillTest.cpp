// Filling a ping's header from the merged values.

#include "navigation/parser/NavParserState.h"
#include "tests/navigation/parser/MessageBodies.h"
#include "tests/navigation/parser/NmeaTestLines.h"

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace qv::nav {
namespace {

using test::sentence;

// Checks how a parser state writes its merged navigation values into the header of a ping. The
// tests feed sentences and sensor messages into a state, make a header with a ping time shortly
// after them, call fillPingHeader and compare the fields and their validity bits. The order
// matters: the state must have seen a sonar message first, because its version decides whether the
// sonar's own values stay, and the values must not have expired at the ping time.
const NavSourceDescriptor kSerial{0, 3, 1, 0, 0};

// The memset also clears any padding, so that the byte dump of the golden test does not depend on
// what was on the stack. The ping number and sample count are set so that a test can see the fill
// leave them alone.
SonarDataHeader pingHeader(int32_t pingTime) {
    SonarDataHeader h;
    std::memset(&h, 0, sizeof h);
    h.pingTime = pingTime;
    h.pingNumber = 4711;
    h.sampleCount = 1000;
    return h;
}

// A state that has seen one ping of message version 16, as a live sonar sends.
NavParserState liveState() {
    NavParserState st;
    // Values live for 15 seconds after they were accepted; the expiry test counts on this number.
    st.record().setAllTimeouts(15);
    SonarMessageHeader h = test::messageHeader(SonarDataMessage, 0, 16);
    // The body is empty because the version is taken from the message header alone.
    st.parseMessage(h, {});
    return st;
}

std::string hexOf(const SonarDataHeader& h) {
    const auto* p = reinterpret_cast<const uint8_t*>(&h);
    std::ostringstream out;
    for (size_t i = 0; i < sizeof h; ++i) {
        // Room for two hex digits and the NUL.
        char b[4];
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out << b << ((i % 16 == 15) ? "\n" : " ");
    }
    return out.str();
}

// The path is built from the source directory, so that a regenerated file lands where the next run
// reads it.
const std::string kGoldenPath = std::string(QV_SOURCE_DIR) + "/tests/data/navigation/filled-header.hex";

// Course and speed arrive as floats that hold 122.6999... and 5.5999...; the header keeps
// them to the nearest unit of their last digit, not one unit below.
TEST(HeaderFill, CourseAndSpeedAreRoundedToTheirLastDigit) {
    // The header splits both values. A course of 122.7 becomes 122 whole degrees and 70
    // hundredths; a speed of 12.34 becomes 123 tenths and a last digit of 4. 359.996 rounds to
    // 360.00 and stays 360, without wrapping to 0.
    struct Case {
        const char* rmc;
        int course, hundredths, speed, speedDigit;
    };
    const Case cases[] = {
        {"GPRMC,123519,A,4807.038,N,01131.000,E,5.6,122.7,140326,,", 122, 70, 56, 0},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,0.29,359.996,140326,,", 360, 0, 2, 9},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,12.34,0.01,140326,,", 0, 1, 123, 4},
    };
    for (const Case& k : cases) {
        NavParserState st = liveState();
        ASSERT_NE(st.parseSentence(kSerial, sentence(k.rmc), 1000, 0), 0) << k.rmc;
        SonarDataHeader h = pingHeader(1001);
        st.fillPingHeader(h, 0, 1);
        EXPECT_EQ(h.course, k.course) << k.rmc;
        // The hundredths of the course sit above the low byte of fractionBits, and the last digit
        // of the speed in the low four bits of fractionBits2.
        EXPECT_EQ(h.fractionBits >> 8, k.hundredths) << k.rmc;
        EXPECT_EQ(h.speed, k.speed) << k.rmc;
        EXPECT_EQ(h.fractionBits2 & 0xF, k.speedDigit) << k.rmc;
    }
}

TEST(HeaderFill, GoldenHeaderFromKnownSentences) {
    NavParserState st = liveState();
    st.setOptions(kOptionTimeFromPositions);
    const char* lines[] = {
        "GPRMC,123519,A,4807.038,N,01131.000,E,5.25,054.75,140326,,",
        "GPHDT,274.07,T",
        "INDPT,30.25,0.0",
        "SDDBT,41.0,f,12.5,M,6.8,F",
        "INMTW,-5.0,C",
        "PIXSE,ATITUD,-1.5,2.5",
        "GPEVT,A,Line 7 start of a very long annotation text",
    };
    // All lines get the same receive time, 1000 s and 250 ms. The ping at 1003 is then well within
    // the 15 seconds.
    for (const char* l : lines) ASSERT_NE(st.parseSentence(kSerial, sentence(l), 1000, 250), 0) << l;
    ASSERT_EQ(st.parseMessage(test::messageHeader(AuxSensorValueMessage, 4),
                              test::BodyBuilder(32).stamp(1000, 0).put<float>(12, 123.4f)
                                  .put<int16_t>(20, 1).bytes()), 2);
    ASSERT_EQ(st.parseMessage(test::messageHeader(KpValueMessage, 4),
                              test::BodyBuilder(20).stamp(1000, 0).put<float>(12, 17.25f)
                                  .put<int16_t>(16, 1).bytes()), 2);
    // The flags 0x11 mark only the pressure and the sound speed. The depth and water temperature
    // words are zero and unmarked, so the values from INDPT and INMTW must survive this message.
    ASSERT_EQ(st.parseMessage(test::messageHeader(PressureSensorMessage, 6),
                              test::BodyBuilder(76).stamp(1000, 0).put<int32_t>(12, 14696)
                                  .put<int32_t>(24, 0x11).put<int32_t>(32, 1495500).bytes()), 2);

    SonarDataHeader h = pingHeader(1003);
    st.fillPingHeader(h, 0, 1);

    // Field values worked out by hand from the sentences above.
    EXPECT_EQ(h.validityFlags, 0x5FFF & ~(1u << 7));  // everything but heave and slot 13/15
    // Positions are in ten-thousandths of a minute: 48 degrees 7.038 minutes is 2887.038 minutes,
    // so 28870380. The longitude is 691 minutes, so 6910000.
    EXPECT_EQ(h.latitudeOrY, 28870380);
    EXPECT_EQ(h.longitudeOrX, 6910000);
    EXPECT_EQ(h.coordinateUnits, 2);
    EXPECT_EQ(h.fixHour, 12);
    EXPECT_EQ(h.fixMinute, 35);
    EXPECT_EQ(h.fixSecond, 19);
    EXPECT_EQ(h.fixYear, 2026);
    // 31 days of January, 28 of February and 14 of March make 73.
    EXPECT_EQ(h.fixDayOfYear, 73);  // 14 March 2026
    EXPECT_EQ(h.positionMilliseconds, 250);
    EXPECT_EQ(h.course, 54);
    EXPECT_EQ(h.fractionBits >> 8, 75);
    EXPECT_EQ(h.speed, 52);
    EXPECT_EQ(h.fractionBits2 & 0xF, 5);
    EXPECT_EQ(h.heading, 27407);
    EXPECT_EQ(h.pressure, 14696);
    EXPECT_EQ(h.pitch, 455);   // 2.5 x 32767 / 180 + 0.5
    EXPECT_EQ(h.roll, -272);   // -1.5 x 32767 / 180 + 0.5, toward zero
    EXPECT_EQ(h.altitude, 12500);
    // In tenths of a degree -5.0 is -50; adding 0.5 gives -49.5, which is cut toward zero to -49,
    // as with the roll.
    EXPECT_EQ(h.waterTemperature, -49);
    EXPECT_EQ(h.depth, 30250);
    EXPECT_EQ(h.markNumber, 1);
    // The text is cut to 23 characters and still ends in a NUL; the blank after "very" is the last
    // one kept.
    EXPECT_STREQ(h.annotation, "Line 7 start of a very ");
    EXPECT_EQ(h.cableOut, 1234);
    EXPECT_FLOAT_EQ(h.kilometrePoint, 17.25f);
    EXPECT_FLOAT_EQ(h.soundSpeed, 1495.5f);
    // These two came from the sonar and must pass through the fill unchanged.
    EXPECT_EQ(h.pingNumber, 4711u);
    EXPECT_EQ(h.sampleCount, 1000);

    // The dump compares the whole header, so a change in a field that has no check above is caught
    // too.
    const std::string actual = hexOf(h);
    // Setting the variable to anything, even an empty string, rewrites the file and skips the
    // comparison. Failed EXPECT checks above do not stop the write, so look at them before keeping
    // a new file.
    if (std::getenv("QV_REGENERATE_GOLDEN")) {
        std::ofstream(kGoldenPath) << actual;
        GTEST_SKIP() << "golden header written to " << kGoldenPath;
    }
    std::ifstream in(kGoldenPath);
    // A missing file fails the test instead of comparing with an empty text.
    ASSERT_TRUE(in) << kGoldenPath;
    std::stringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(actual, golden.str());
}

// The header arrives with a heading and a pressure of the sonar's own. With version 16 both stay,
// whatever was merged; with version 8 the merged value takes their place, or zero and a cleared
// bit if there is none.
TEST(HeaderFill, SonarValuesStayUnlessOldVersion) {
    struct V {
        uint8_t version;
        bool mergedHeading;
        uint16_t heading;
        bool bit;
    };
    const V cases[] = {
        {16, true, 1234, true},   // the sonar's own heading stays
        {8, true, 9000, true},    // old sonars: the merged heading replaces it
        {8, false, 0, false},     // old sonars without a merged heading: none
        {16, false, 1234, true},
    };
    for (const V& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.version) << " " << c.mergedHeading);
        NavParserState st;
        st.parseMessage(test::messageHeader(SonarDataMessage, 0, c.version), {});
        if (c.mergedHeading) st.parseSentence(kSerial, sentence("GPHDT,90.0,T"), 1000, 0);
        SonarDataHeader h = pingHeader(1001);
        h.heading = 1234;
        h.pressure = 777;
        h.validityFlags = ValidHeading | ValidPressure;
        st.fillPingHeader(h, 0, 0);
        EXPECT_EQ(h.heading, c.heading);
        EXPECT_EQ((h.validityFlags & ValidHeading) != 0, c.bit);
        // No pressure is ever merged here, so version 8 leaves 0 and version 16 keeps 777.
        EXPECT_EQ(h.pressure, c.version <= 8 ? 0 : 777);
    }
}

TEST(HeaderFill, ExpiryAtPingTime) {
    // The depth is stamped 100 and lives 15 seconds. The limit is inclusive: at 115 it is still
    // written, at 116 it is not.
    for (auto [pingTime, written] : {std::pair{115, true}, std::pair{116, false}}) {
        NavParserState st = liveState();
        st.parseSentence(kSerial, sentence("INDPT,30.25,0.0"), 100, 0);
        SonarDataHeader h = pingHeader(pingTime);
        st.fillPingHeader(h, 0, 0);
        EXPECT_EQ((h.validityFlags & ValidDepth) != 0, written) << pingTime;
        EXPECT_EQ(h.depth, written ? 30250 : 0) << pingTime;
    }
}

TEST(HeaderFill, AnnotationOncePerHeaderKindAndChannel) {
    NavParserState st = liveState();
    st.parseSentence(kSerial, sentence("GPEVT,A,Mark"), 1000, 0);
    // The state is captured by reference because each fill records that the annotation was handed
    // out; the header is new each time, so nothing is left over from the last call.
    auto fill = [&](int kind, int channel) {
        SonarDataHeader h = pingHeader(1001);
        st.fillPingHeader(h, kind, channel);
        return h;
    };
    // Each of the six pairs gets the mark once, regardless of the pairs before it.
    for (int kind : {0, 3})
        for (int channel : {0, 1, 31}) {
            SonarDataHeader first = fill(kind, channel);
            EXPECT_TRUE(first.validityFlags & ValidAnnotation);
            EXPECT_STREQ(first.annotation, "Mark");
            EXPECT_EQ(first.markNumber, 1);
            SonarDataHeader second = fill(kind, channel);
            EXPECT_FALSE(second.validityFlags & ValidAnnotation);
            EXPECT_EQ(second.markNumber, 0);
            EXPECT_STREQ(second.annotation, "");
        }
    // These pairs have not been filled before, so the annotation is missing because 32 and -1 are
    // out of range, not because it was already given.
    for (auto [kind, channel] : {std::pair{32, 0}, std::pair{0, 32}, std::pair{-1, 0}}) {
        SonarDataHeader h = fill(kind, channel);
        EXPECT_FALSE(h.validityFlags & ValidAnnotation);
    }
}

TEST(HeaderFill, MarkNumberHighBits) {
    NavParserState st = liveState();
    st.parseSentence(kSerial, sentence("GPEMA,70000,Far"), 1000, 0);
    SonarDataHeader h = pingHeader(1001);
    st.fillPingHeader(h, 0, 0);
    // 70000 is 1 x 65536 + 4464: the low 16 bits go to markNumber and the 1 goes to highBits, from
    // bit 12 up.
    EXPECT_EQ(h.markNumber, 4464);
    EXPECT_EQ(h.highBits >> 12, 1);
}

TEST(HeaderFill, ValuesTheHeaderCannotCarry) {
    struct C {
        const char* line;
        uint16_t bit;
    };
    // 7000 m of cable and a grid position beyond the 32-bit millimetre words.
    NavParserState st = liveState();
    // In tenths of a metre 7000 m is 70000, which needs more than 16 bits.
    ASSERT_EQ(st.parseMessage(test::messageHeader(AuxSensorValueMessage, 4),
                              test::BodyBuilder(32).stamp(1000, 0).put<float>(12, 7000.0f)
                                  .put<int16_t>(20, 1).bytes()), 2);
    // The easting of 5e7 m is 5e10 mm, past 32 bits. The northing would fit, but one coordinate
    // out of range drops the whole position.
    ASSERT_EQ(st.parseSentence(kSerial, sentence("GPGXY,5e7,E,6000.25,N"), 1000, 0), 3);
    SonarDataHeader h = pingHeader(1001);
    // A leftover value shows that the field is cleared, not just left without its bit.
    h.cableOut = 99;
    st.fillPingHeader(h, 0, 0);
    EXPECT_FALSE(h.validityFlags & ValidCableOut);
    EXPECT_EQ(h.cableOut, 0);
    EXPECT_FALSE(h.validityFlags & ValidPosition);
    EXPECT_EQ(h.coordinateUnits, 0);
}

TEST(HeaderFill, GridPositionUnits) {
    NavParserState st = liveState();
    ASSERT_EQ(st.parseSentence(kSerial, sentence("GPGGU,500000.26,E,5400000.74,N"), 1000, 40), 3);
    SonarDataHeader h = pingHeader(1001);
    st.fillPingHeader(h, 0, 0);
    EXPECT_EQ(h.coordinateUnits, 3);
    // Decimetres, rounded to the nearest: 5000002.6 goes up to 5000003, 54000007.4 goes down to
    // 54000007.
    EXPECT_EQ(h.longitudeOrX, 5000003);
    EXPECT_EQ(h.latitudeOrY, 54000007);
    EXPECT_EQ(h.positionMilliseconds, 40);
}

TEST(HeaderFill, DayOfYear) {
    struct D {
        int day, month, year, expected;
    };
    // 1 March is day 61 in a leap year and 60 otherwise. 2000 is a leap year and 2100 is not, so
    // both century rules are covered. A month or year that cannot be gives 0, which is no real
    // day.
    for (D d : {D{1, 1, 2025, 1}, D{1, 3, 2024, 61}, D{1, 3, 2100, 60}, D{1, 3, 2000, 61},
                D{31, 12, 2024, 366}, D{5, 13, 2024, 0}, D{5, 0, 2024, 0}, D{5, 5, 0, 0}})
        EXPECT_EQ(dayOfYear(d.day, d.month, d.year), d.expected) << d.day << "." << d.month << "." << d.year;
}

}  // namespace
}  // namespace qv::nav
