/*
 * Checks the 240-byte sonar data header: its byte layout, the values split over two fields, the
 * scaled units, the text field and the size of the sample data. The golden test sets each value
 * twice, once through the struct and once at a hand-written byte offset, so a field that moves or
 * changes width shows up as a mismatch. The other tests start from a zeroed header, and several
 * fill neighbouring bits first to show that a setter leaves them alone. The last one reaches the
 * header through a message body, where it is used in place without a copy.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"

namespace qv {
namespace {

// Independent little-endian writer for the golden bytes.
struct Golden {
    std::array<uint8_t, 240> bytes{};
    // Writes the lowest byte first whatever the host's byte order: put(4, 0x01020304, 4) stores 04
    // 03 02 01 at offsets 4 to 7.
    void put(std::size_t offset, uint64_t value, int width) {
        for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void putFloat(std::size_t offset, float value) {
        uint32_t bits;
        // Copies the bit pattern, where a cast would convert the number: 1.5f becomes 0x3FC00000,
        // not 1.
        std::memcpy(&bits, &value, 4);
        put(offset, bits, 4);
    }
};

SonarDataHeader zeroHeader() {
    SonarDataHeader h;
    // Clears the unused fields as well, which matters because whole headers are compared byte by
    // byte below.
    std::memset(&h, 0, sizeof(h));
    return h;
}

TEST(SonarDataHeader, GoldenHeaderBuiltFieldByFieldMatchesByteForByte) {
    SonarDataHeader h = zeroHeader();
    Golden g;
    h.pingTime = -2;                  g.put(0, 0xFFFFFFFEu, 4);
    h.startDepth = 0x01020304;        g.put(4, 0x01020304, 4);
    h.pingNumber = 0xA1B2C3D4;        g.put(8, 0xA1B2C3D4, 4);
    h.traceChannel = 1;               g.put(12, 1, 4);
    h.highBits = 0x4321;              g.put(16, 0x4321, 2);
    h.fractionBits = 0x2D80;          g.put(18, 0x2D80, 2);
    h.fractionBits2 = 0x1F35;         g.put(20, 0x1F35, 2);
    h.unused22[0] = 0xEE;             g.put(22, 0xEE, 1);
    h.idCode = 1;                     g.put(28, 1, 2);
    h.validityFlags = 0xBEEF;         g.put(30, 0xBEEF, 2);
    h.dataFormat = 0x0309;            g.put(34, 0x0309, 2);
    // Negative values go out in two's complement: -150 is 0xFF6A, so offset 36 holds 6A and offset
    // 37 holds FF.
    h.aftOffset = -150;               g.put(36, static_cast<uint16_t>(-150), 2);
    h.attitudeMilliseconds = 999;     g.put(40, 999, 2);
    h.positionMilliseconds = 500;     g.put(42, 500, 2);
    h.kilometrePoint = 12.5f;         g.putFloat(44, 12.5f);
    h.heave = -0.25f;                 g.putFloat(48, -0.25f);
    h.acrossTrackOffset = 1.5f;       g.putFloat(76, 1.5f);
    h.longitudeOrX = -1234567;        g.put(80, static_cast<uint32_t>(-1234567), 4);
    h.latitudeOrY = 7654321;          g.put(84, 7654321, 4);
    h.coordinateUnits = CoordinatesGeographic; g.put(88, 2, 2);
    // The field runs from offset 90 to 113, just before the sample count. No terminator is copied;
    // the zeros already there end the text.
    std::memcpy(h.annotation, "EVENT 7", 7); std::memcpy(&g.bytes[90], "EVENT 7", 7);
    h.sampleCount = 0xFEDC;           g.put(114, 0xFEDC, 2);
    h.sampleInterval = 40000;         g.put(116, 40000, 4);
    h.adcGain = 3;                    g.put(120, 3, 2);
    h.hundredthsValue = -100;         g.put(122, static_cast<uint16_t>(-100), 2);
    h.startFrequency = 10000;         g.put(126, 10000, 2);
    h.endFrequency = 12000;           g.put(128, 12000, 2);
    h.sweepLength = 20;               g.put(130, 20, 2);
    h.pressure = 14696;               g.put(132, 14696, 4);
    h.depth = 55000;                  g.put(136, 55000, 4);
    h.sampleRate = 25000;             g.put(140, 25000, 2);
    h.groupId = 0x7788;               g.put(142, 0x7788, 2);
    h.altitude = 12345;               g.put(144, 12345, 4);
    h.soundSpeed = 1500.0f;           g.putFloat(148, 1500.0f);
    h.centreFrequency = 400000.0f;    g.putFloat(152, 400000.0f);
    h.year = 2026;                    g.put(156, 2026, 2);
    h.dayOfYear = 348;                g.put(158, 348, 2);
    h.hour = 9;                       g.put(160, 9, 2);
    h.minute = 30;                    g.put(162, 30, 2);
    h.second = 59;                    g.put(164, 59, 2);
    h.reserved166 = 2;                g.put(166, 2, 2);
    h.weightingFactor = 4;            g.put(168, 4, 2);
    h.pulseInfoLow = 3;               g.put(170, 3, 1);
    h.pulseInfoHigh = 2;              g.put(171, 2, 1);
    h.heading = 35999;                g.put(172, 35999, 2);
    h.pitch = -16383;                 g.put(174, static_cast<uint16_t>(-16383), 2);
    h.roll = 16383;                   g.put(176, 16383, 2);
    h.heaveSamples = -5;              g.put(180, static_cast<uint16_t>(-5), 2);
    h.markNumber = 4464;              g.put(184, 4464, 2);
    h.fixHour = 23;                   g.put(186, 23, 2);
    h.fixMinute = 59;                 g.put(188, 59, 2);
    h.fixSecond = 58;                 g.put(190, 58, 2);
    h.course = 359;                   g.put(192, 359, 2);
    h.speed = 45;                     g.put(194, 45, 2);
    h.fixDayOfYear = 366;             g.put(196, 366, 2);
    h.fixYear = 2024;                 g.put(198, 2024, 2);
    h.millisecondsToday = 86399999;   g.put(200, 86399999, 4);
    h.maxSampleValue = 32767;         g.put(204, 32767, 2);
    h.reflectionTenths = -7;          g.put(206, static_cast<uint16_t>(-7), 2);
    h.waterTemperature = 125;         g.put(226, 125, 2);
    h.layback = 42.75f;               g.putFloat(228, 42.75f);
    h.reserved232 = 800;              g.put(232, 800, 4);
    h.cableOut = 65500;               g.put(236, 65500, 2);
    // The second unused byte is the last of the header, at offset 239, so this also pins the total
    // size.
    h.unused238[1] = 0x77;            g.put(239, 0x77, 1);

    std::array<uint8_t, 240> out{};
    ASSERT_TRUE(h.writeTo(out));
    // Bytes that no line above sets must be zero on both sides, so a stray write fails here too.
    EXPECT_EQ(out, g.bytes);

    SonarDataHeader back = zeroHeader();
    ASSERT_TRUE(back.readFrom(g.bytes));
    EXPECT_EQ(std::memcmp(&back, &h, sizeof(h)), 0);
    // One byte less than a full header is refused.
    EXPECT_FALSE(back.readFrom(std::span<const uint8_t>(g.bytes).first(239)));
}

// The four 20-bit values that keep bits 16-19 in one nibble of highBits.
struct SplitField {
    const char* name;
    // Returns false when the value is refused. A plain function pointer is enough because the
    // lambdas in the table capture nothing.
    bool (*set)(SonarDataHeader&, uint32_t);
    uint32_t (*get)(const SonarDataHeader&);
    int nibble;  // position of bits 16-19 in highBits
    // The field that holds bits 0-15.
    uint16_t SonarDataHeader::*low;
};

// The nibble positions 0, 4, 8 and 12 together fill highBits, so no two values may share one. The
// mark number's setter has no result to pass on because it wraps instead of refusing, hence the
// constant true.
const SplitField kSplitFields[] = {
    {"sample count", [](SonarDataHeader& h, uint32_t v) { return h.setFullSampleCount(v); },
     [](const SonarDataHeader& h) { return h.fullSampleCount(); }, 8, &SonarDataHeader::sampleCount},
    {"start frequency", [](SonarDataHeader& h, uint32_t v) { return h.setFullStartFrequency(v); },
     [](const SonarDataHeader& h) { return h.fullStartFrequency(); }, 0, &SonarDataHeader::startFrequency},
    {"end frequency", [](SonarDataHeader& h, uint32_t v) { return h.setFullEndFrequency(v); },
     [](const SonarDataHeader& h) { return h.fullEndFrequency(); }, 4, &SonarDataHeader::endFrequency},
    {"mark number", [](SonarDataHeader& h, uint32_t v) { h.setFullMarkNumber(v); return true; },
     [](const SonarDataHeader& h) { return h.fullMarkNumber(); }, 12, &SonarDataHeader::markNumber},
};

TEST(SonarDataHeader, SplitFieldsRoundTripAtTheirLimitsAndLeaveOtherNibblesAlone) {
    for (const SplitField& f : kSplitFields) {
        SCOPED_TRACE(f.name);
        // A mark number wraps at its own limit, so the largest one that reads back unchanged is
        // one below it.
        const uint32_t top = f.nibble == 12 ? kMarkNumberWrapLimit - 1 : kMax20BitValue;
        for (uint32_t v : {0u, 1u, 0xFFFFu, 0x10000u, 0x5A5A5u, top}) {
            SonarDataHeader h = zeroHeader();
            h.highBits = 0xFFFF;  // every other nibble set: they must survive untouched
            ASSERT_TRUE(f.set(h, v));
            EXPECT_EQ(f.get(h), v);
            // For example, 0x5A5A5 leaves 0xA5A5 in the low field and 5 in the nibble.
            EXPECT_EQ(h.*f.low, v & 0xFFFFu);
            EXPECT_EQ((h.highBits >> f.nibble) & 0xF, (v >> 16) & 0xF);
            // Setting the value's own nibble to all ones takes it out of the comparison, which
            // leaves the other three to be checked.
            EXPECT_EQ(h.highBits | (0xF << f.nibble), 0xFFFF);
        }
    }
}

TEST(SonarDataHeader, SplitFieldsRefuseValuesBeyondTwentyBits) {
    SonarDataHeader h = zeroHeader();
    // Gives the refused call below something to damage: the count must still be 77 afterwards, and
    // highBits must still be zero.
    ASSERT_TRUE(h.setFullSampleCount(77));
    EXPECT_FALSE(h.setFullSampleCount(kMax20BitValue + 1));
    EXPECT_FALSE(h.setFullStartFrequency(kMax20BitValue + 1));
    EXPECT_FALSE(h.setFullEndFrequency(0xFFFFFFFFu));
    EXPECT_EQ(h.fullSampleCount(), 77u);
    EXPECT_EQ(h.highBits, 0);
}

TEST(SonarDataHeader, MarkNumberSplitsAndWrapsToOne) {
    SonarDataHeader h = zeroHeader();
    // 70000 is 0x11170, so the nibble gets 1 and the low field gets 0x1170, which is 4464.
    h.setFullMarkNumber(70000);
    EXPECT_EQ(h.markNumber, 4464);
    EXPECT_EQ(h.highBits >> 12, 1);
    // A new mark replaces the old high bits rather than mixing with them.
    h.setFullMarkNumber(0xEFFFF);
    // If the 1 were merely OR-ed onto the 0xE of 0xEFFFF, the nibble would read 0xF.
    h.setFullMarkNumber(70000);
    EXPECT_EQ(h.fullMarkNumber(), 70000u);
    h.setFullMarkNumber(kMarkNumberWrapLimit);
    EXPECT_EQ(h.fullMarkNumber(), 1u);
    // Values past the limit also become 1; they are not reduced by a remainder.
    h.setFullMarkNumber(0xFFFFFFFFu);
    EXPECT_EQ(h.fullMarkNumber(), 1u);
}

TEST(SonarDataHeader, PulseLengthRoundTripsAndKeepsNeighbouringBits) {
    // Whole milliseconds go to sweepLength and the rest to the bits of fractionBits2 outside the
    // 0xC00F mask: 20'500 gives 20 and 500.
    for (uint32_t us : {0u, 1u, 999u, 1000u, 20'500u, kMaxPulseLengthUs}) {
        SonarDataHeader h = zeroHeader();
        h.fractionBits2 = 0xC00F;  // speed digit and the two top bits belong to others
        ASSERT_TRUE(h.setPulseLengthUs(us)) << us;
        EXPECT_EQ(h.pulseLengthUs(), us);
        EXPECT_EQ(h.sweepLength, us / 1000);
        EXPECT_EQ(h.fractionBits2 & 0xC00F, 0xC00F);
    }
    SonarDataHeader h = zeroHeader();
    // A refused length leaves the header as it was, so it still reads zero.
    EXPECT_FALSE(h.setPulseLengthUs(kMaxPulseLengthUs + 1));
    EXPECT_EQ(h.pulseLengthUs(), 0u);
}

TEST(SonarDataHeader, PitchAndRollEncodeAsWrittenAndClamp) {
    struct Case { double degrees; int16_t units; };
    // The scale is not symmetric: 90 gives 16384 but -90 gives -16383. Angles beyond 180 either
    // way clamp to the same units as 180 and -180.
    for (Case c : {Case{-90.0, -16383}, Case{90.0, 16384}, Case{0.0, 0}, Case{180.0, 32767},
                   Case{-180.0, -32766}, Case{400.0, 32767}, Case{-400.0, -32766}}) {
        SonarDataHeader h = zeroHeader();
        h.setPitchDegrees(c.degrees);
        h.setRollDegrees(c.degrees);
        EXPECT_EQ(h.pitch, c.units) << c.degrees;
        EXPECT_EQ(h.roll, c.units) << c.degrees;
    }
    SonarDataHeader h = zeroHeader();
    h.setPitchDegrees(-90.0);
    // Decoding uses 180/32768 degrees per unit, so -16383 reads back as about -89.9945 and not
    // exactly -90.
    EXPECT_NEAR(h.pitchDegrees(), -89.995, 0.0006);
    // The setter stops at -32766, but a received header can hold this value and it must still
    // decode.
    h.pitch = INT16_MIN;
    EXPECT_DOUBLE_EQ(h.pitchDegrees(), -180.0);
}

TEST(SonarDataHeader, FractionFieldsShareTheirWordsCorrectly) {
    SonarDataHeader h = zeroHeader();
    h.setSampleIntervalNs(12.5);
    h.setCourseDegrees(270.5);
    EXPECT_EQ(h.sampleInterval, 12u);
    // The high byte holds the course fraction in hundredths (0.5 is 50), the low byte the interval
    // fraction in 256ths (0.5 is 128).
    EXPECT_EQ(h.fractionBits, (50 << 8) | 128);
    EXPECT_DOUBLE_EQ(h.sampleIntervalNs(), 12.5);
    EXPECT_DOUBLE_EQ(h.courseDegrees(), 270.5);
    // Negative courses are brought into the circle first: -90.25 becomes 269.75, stored as 269 and
    // 75. The interval's 128 must survive.
    h.setCourseDegrees(-90.25);
    EXPECT_EQ(h.course, 269);
    EXPECT_EQ(h.fractionBits, (75 << 8) | 128);

    h.setPulseLengthUs(1500);
    h.setSpeedKnots(4.25);
    // Speed is kept in tenths, with the hundredths digit in the low four bits of fractionBits2:
    // 4.25 is 42 and 5. The pulse length shares that word.
    EXPECT_EQ(h.speed, 42);
    EXPECT_EQ(h.fractionBits2 & 0xF, 5);
    EXPECT_DOUBLE_EQ(h.speedKnots(), 4.25);
    EXPECT_EQ(h.pulseLengthUs(), 1500u);

    // To the nearest unit of the last digit: the floats hold 122.6999... and 5.5999...
    h.setCourseDegrees(122.7f);
    EXPECT_EQ(h.course, 122);
    EXPECT_EQ(h.fractionBits >> 8, 70);
    // 359.996 rounds to 360.00, which must be stored as 0; a course of 360 never appears.
    h.setCourseDegrees(359.996);  // rounds to north
    EXPECT_EQ(h.course, 0);
    EXPECT_EQ(h.fractionBits >> 8, 0);
    // Truncating would store 55 and 9 here, because the float lies just under 5.6.
    h.setSpeedKnots(5.6f);
    EXPECT_EQ(h.speed, 56);
    EXPECT_EQ(h.fractionBits2 & 0xF, 0);
    EXPECT_EQ(h.pulseLengthUs(), 1500u);

    // 0.999 of 256 rounds to 256, which does not fit the low byte, so it carries: 99 becomes 100
    // and the fraction 0.
    h.setSampleIntervalNs(99.999);  // rounds up into the next whole nanosecond
    EXPECT_EQ(h.sampleInterval, 100u);
    EXPECT_EQ(h.fractionBits & 0xFF, 0);
}

TEST(SonarDataHeader, PositionDecodesByUnits) {
    SonarDataHeader h = zeroHeader();
    h.longitudeOrX = 1'200'000;
    h.latitudeOrY = -600'000;
    struct Case { int16_t units; double x; double y; };
    // The same raw pair is divided by 1000 for millimetres, 10 for decimetres and 600000 for
    // geographic units, so 1'200'000 reads as 2 degrees. With no units, or an unknown code such as
    // 9, the raw number comes back.
    for (Case c : {Case{CoordinatesMillimetres, 1200.0, -600.0}, Case{CoordinatesGeographic, 2.0, -1.0},
                   Case{CoordinatesDecimetres, 120000.0, -60000.0}, Case{CoordinatesNone, 1.2e6, -6e5},
                   Case{9, 1.2e6, -6e5}}) {
        h.coordinateUnits = c.units;
        EXPECT_DOUBLE_EQ(h.decodedX(), c.x) << c.units;
        EXPECT_DOUBLE_EQ(h.decodedY(), c.y) << c.units;
    }
}

TEST(SonarDataHeader, AnnotationNeverReadsOrWritesPastItsField) {
    SonarDataHeader h = zeroHeader();
    std::memset(h.annotation, 'A', sizeof(h.annotation));  // no terminator, as a bad sonar might send
    // This field follows the annotation directly, so a write past the text would change it.
    h.sampleCount = 0x4242;
    EXPECT_EQ(h.annotationText().size(), 24u);
    h.setAnnotationText("a text much longer than twenty-three characters");
    EXPECT_EQ(h.annotationText(), "a text much longer than");
    // The text is cut to 23 characters because the last of the 24 bytes is kept for the
    // terminator.
    EXPECT_EQ(h.annotation[23], 0);
    EXPECT_EQ(h.sampleCount, 0x4242);
}

TEST(SonarDataHeader, SampleBytesFollowTheFormat) {
    SonarDataHeader h = zeroHeader();
    h.dataFormat = 9;
    h.setFullSampleCount(1000);
    // Format 9 takes four bytes a sample and format 7 takes eight; an unknown format such as 5
    // gives zero bytes.
    EXPECT_EQ(h.sampleDataBytes(), 4000u);
    h.dataFormat = 0x0307;  // high byte is the compression code, not the format
    EXPECT_EQ(h.sampleFormat(), 7u);
    EXPECT_EQ(h.sampleDataBytes(), 8000u);
    h.dataFormat = 5;
    EXPECT_EQ(h.sampleDataBytes(), 0u);
}

TEST(SonarDataHeader, UsedInPlaceInAMessageBody) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 8, CommandReply);
    ASSERT_TRUE(m);
    SonarDataHeader* h = sonarDataHeader(*m);
    ASSERT_NE(h, nullptr);
    h->pingNumber = 0x01020304;
    // The ping number sits at offset 8 with its lowest byte first, and the write through the
    // header is visible in the body itself.
    EXPECT_EQ(m->body()[8], 0x04);
    EXPECT_EQ(m->body()[11], 0x01);

    // One byte too short for a header, so both the mutable and the const overload must return
    // null.
    SonarMessagePtr shortOne = makeMessage(SonarDataMessage, kSonarDataHeaderSize - 1);
    EXPECT_EQ(sonarDataHeader(*shortOne), nullptr);
    const SonarMessage& constRef = *shortOne;
    EXPECT_EQ(sonarDataHeader(constRef), nullptr);
}

}  // namespace
}  // namespace qv
