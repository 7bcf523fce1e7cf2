// The XTF records field by field: the file header and its channel information per variant,
// the ping and channel headers with and without a survey record, the notes record, and the
// sample rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/messages/ByteFields.h"
#include "recording/xtf/XTFFormat.h"
#include "recording/xtf/XtfSamples.h"
#include "tests/recording/xtf/XtfFixture.h"
#include "tests/support/KernelPathTest.h"

namespace qv::test {
namespace {

using bytes::getLe;

// Base ping that the tests copy and then change. Its clock fields agree with each other:
// 47'655'678 ms is 13:14:15.678, so the hundredths come out as 67 whichever of them a record uses
// for the time.
SonarDataHeader header() {
    SonarDataHeader h{};
    h.setFullSampleCount(1000);
    h.sampleInterval = 20'000;
    h.year = 2024;
    h.dayOfYear = 61;  // 2024 is a leap year: 1 March
    h.hour = 13;
    h.minute = 14;
    h.second = 15;
    h.millisecondsToday = 47'655'678;
    h.pingNumber = 4321;
    return h;
}

// Runs fillPingHeader for two channels of 1000 samples and returns the raw bytes, so that tests
// can check them by offset. The default general facts are a sound speed of 1480 and mark number
// 17.
std::vector<uint8_t> pingHeader(const SonarDataHeader& h, const TarvikKQSSS* survey = nullptr,
                                XtfGeneralFacts general = {1480.0f, 17}) {
    // The 0xAA fill makes a byte that fillPingHeader leaves untouched differ from zero, so the
    // zero checks prove that the field was really written.
    std::vector<uint8_t> out(kXtfPingHeaderSize, 0xAA);
    // The span has a fixed extent, so the count passed with the pointer must equal
    // kXtfPingHeaderSize.
    XTFFormat::fillPingHeader(h, std::span<uint8_t, kXtfPingHeaderSize>(out.data(), kXtfPingHeaderSize), 2, 1000,
                              survey, general);
    return out;
}

TEST(XtfFormat, PingHeaderWithoutASurveyRecord) {
    SonarDataHeader h = header();
    h.coordinateUnits = CoordinatesNone;
    h.longitudeOrX = 123456;
    h.latitudeOrY = -654321;
    // The aft offset is divided by 100 as an integer before the layback is added, so the odd 50 is
    // dropped.
    h.aftOffset = 250;
    h.layback = 10.0f;
    h.cableOut = 1234;
    h.altitude = -1;
    h.depth = 25'500;
    // Speed holds tenths of a knot and fractionBits2 adds the hundredths: 45 and 3 give 4.53.
    h.speed = 45;
    h.fractionBits2 = 3;          // 4.53 knots
    h.course = 122;
    h.fractionBits = 40 << 8;     // hundredths of the course in byte 19
    h.heading = 9000;
    h.heave = 0.25f;
    h.fixHour = 0x0107;
    const std::vector<uint8_t> p = pingHeader(h);
    EXPECT_EQ(getLe<uint16_t>(p, 0), 0xFACE);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(getLe<uint16_t>(p, 4), 2);
    // The size is 256 + 2 x 64 header bytes and 2 x 1000 samples of 2 bytes. It is rounded down to
    // a multiple of 64 and then 64 is added, so padding is there even when the size is already a
    // multiple.
    EXPECT_EQ(getLe<uint32_t>(p, 10), 4416u);  // x = 384 + 4000 = 4384 -> 4352 + 64
    EXPECT_EQ(getLe<uint16_t>(p, 14), 2024);
    EXPECT_EQ(p[16], 3);  // month and day from the day of the year
    EXPECT_EQ(p[17], 1);
    EXPECT_EQ(p[18], 13);
    EXPECT_EQ(p[21], 67);  // hundredths
    EXPECT_EQ(getLe<uint16_t>(p, 22), 61);
    EXPECT_EQ(getLe<uint32_t>(p, 24), 17u);  // the current mark number
    EXPECT_EQ(getLe<uint32_t>(p, 28), 4321u);
    // The ping does not set ValidSoundSpeed, so the speed comes from the general facts: 1480 / 2.
    EXPECT_FLOAT_EQ(getLe<float>(p, 32), 740.0f);  // half the "General" sound speed
    EXPECT_FLOAT_EQ(getLe<float>(p, 120), 4.53f);
    EXPECT_NEAR(getLe<float>(p, 124), 122.40f, 1e-4);
    EXPECT_EQ(getLe<double>(p, 128), -654321.0);  // raw integers for coordinate units 0
    EXPECT_EQ(getLe<double>(p, 136), 123456.0);
    EXPECT_EQ(p[148], 7);  // the low byte of fixHour
    EXPECT_EQ(getLe<uint16_t>(p, 176), 100);
    // 1234 is split into 123 whole metres here and the remaining 4 tenths, stored as 40 hundredths
    // at offset 249.
    EXPECT_EQ(getLe<uint16_t>(p, 182), 123);  // cable out in whole metres
    EXPECT_EQ(p[249], 40);                     // and its hundredths
    EXPECT_FLOAT_EQ(getLe<float>(p, 184), 12.0f);  // 250 / 100 is 2, plus the layback
    EXPECT_FLOAT_EQ(getLe<float>(p, 192), 25.5f);
    EXPECT_FLOAT_EQ(getLe<float>(p, 196), 0.0f);  // altitude -1
    EXPECT_FLOAT_EQ(getLe<float>(p, 200), 0.0f);
    EXPECT_FLOAT_EQ(getLe<float>(p, 212), 90.0f);
    // The heave changes its sign on the way into the record.
    EXPECT_FLOAT_EQ(getLe<float>(p, 216), -0.25f);
    EXPECT_EQ(p[236], 13);
    EXPECT_EQ(p[239], 67);
    // A survey record would give values at 88, 96, 104, 146, 178 and 228; without one they must be
    // cleared to zero, not left as they were.
    for (size_t at : {36u, 88u, 96u, 104u, 146u, 178u, 228u, 250u}) EXPECT_EQ(p[at], 0) << at;

    // The second pass changes only what selects another branch: the coordinate units, a negative
    // aft offset, and a ping whose own sound speed is marked valid. Geographic positions become
    // degrees by dividing by 600'000, so 7'200'000 gives 12.
    h.coordinateUnits = CoordinatesGeographic;
    h.longitudeOrX = 7'200'000;
    // Integer division truncates towards zero, so -150 gives -1 and the sum with the layback is 9;
    // rounding down would give 8.
    h.aftOffset = -150;
    h.validityFlags = ValidSoundSpeed;
    h.soundSpeed = 1510.0f;
    const std::vector<uint8_t> q = pingHeader(h);
    EXPECT_DOUBLE_EQ(getLe<double>(q, 136), 12.0);
    EXPECT_FLOAT_EQ(getLe<float>(q, 184), 9.0f);  // -150 / 100 is -1
    EXPECT_FLOAT_EQ(getLe<float>(q, 32), 755.0f);
}

// Nearly every survey field has its own value, so two fields swapped in the record would show up
// as a wrong number at an offset.
TEST(XtfFormat, PingHeaderWithASurveyRecord) {
    SonarDataHeader h = header();
    h.pingTime = 1'700'000'010;
    // The ping's fraction of a second comes from here: 10.500 s less the record's 0.250 s makes
    // the age of 10.25 s expected at offset 96.
    h.millisecondsToday = 500;
    h.depth = 12'000;
    h.soundSpeed = 1490.0f;
    TarvikKQSSS s;
    s.time = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    s.milliseconds = 250;
    s.sensorY = 1.5;
    s.sensorX = 2.5;
    s.shipY = 3.5;
    s.shipX = 4.5;
    s.shipGyro = 5.5;
    s.rangeToSensor = 6.25;
    s.bearingToSensor = 7.125;
    s.sensorSpeed = 8.5;
    s.eventNumber = 99;
    s.shipSpeed = 10.5;
    s.cableOut = 11.75;
    s.number12 = 12.5;
    s.shipDepth = 13.25;
    const std::vector<uint8_t> p = pingHeader(h, &s);
    EXPECT_EQ(getLe<uint32_t>(p, 24), 99u);
    EXPECT_FLOAT_EQ(getLe<float>(p, 88), 13.25f);
    EXPECT_FLOAT_EQ(getLe<float>(p, 96), 10.25f);  // the record's age at the ping
    EXPECT_FLOAT_EQ(getLe<float>(p, 104), 12.0f);
    // The ping's own sound speed is stored here although its ValidSoundSpeed flag is not set.
    EXPECT_FLOAT_EQ(getLe<float>(p, 108), 1490.0f);
    EXPECT_FLOAT_EQ(getLe<float>(p, 120), 10.5f);
    EXPECT_FLOAT_EQ(getLe<float>(p, 124), 5.5f);
    EXPECT_EQ(getLe<double>(p, 128), 3.5);
    EXPECT_EQ(getLe<double>(p, 136), 4.5);
    // Integer fields are scaled and truncated, not rounded: depth 13.25 becomes 132 tenths, range
    // 6.25 becomes 62 tenths, and bearing 7.125 becomes 712 hundredths.
    EXPECT_EQ(getLe<uint16_t>(p, 146), 132);
    EXPECT_EQ(p[148], 22);
    EXPECT_EQ(p[149], 13);
    EXPECT_EQ(p[150], 20);
    EXPECT_EQ(p[151], 25);
    EXPECT_FLOAT_EQ(getLe<float>(p, 152), 8.5f);
    EXPECT_EQ(getLe<double>(p, 160), 1.5);
    EXPECT_EQ(getLe<double>(p, 168), 2.5);
    EXPECT_EQ(getLe<uint16_t>(p, 178), 62);
    EXPECT_EQ(getLe<uint16_t>(p, 180), 712);
    EXPECT_EQ(getLe<uint16_t>(p, 182), 11);
    EXPECT_EQ(p[249], 75);
    EXPECT_FLOAT_EQ(getLe<float>(p, 228), 12.5f);

    // A record time that does not convert keeps the ping's fix time; the rest still comes
    // from the record, and numbers past their fields never make undefined values.
    s.time = -5;
    // In tenths this is far beyond the 16-bit field at offset 178, and casting such a double
    // straight to an integer is undefined in C++, so the value has to be limited before the cast.
    s.rangeToSensor = 1e300;
    h.fixMinute = 33;
    const std::vector<uint8_t> q = pingHeader(h, &s);
    EXPECT_EQ(q[149], 33);
    // The fallback fix time has no hundredths: the record's 250 ms must not be combined with the
    // ping's minute.
    EXPECT_EQ(q[151], 0);
    EXPECT_EQ(getLe<uint32_t>(q, 24), 99u);
}

TEST(XtfFormat, ChannelHeaderFormsItsTimesIn64Bits) {
    SonarDataHeader c = header();
    // 200'000 x 40'000 ns is 8'000'000'000 ns; a 32-bit product would wrap to about 3.7 s. The
    // start delay of 150'000 intervals, 6'000'000'000 ns, would wrap as well.
    c.setFullSampleCount(200'000);
    c.sampleInterval = 40'000;   // an 8 s window: past 2^32 ns
    c.startDepth = 150'000;      // a 6 s delay
    c.setFullStartFrequency(41'000);
    c.setFullEndFrequency(40'000);  // end below start: a negative bandwidth
    c.weightingFactor = -3;
    std::vector<uint8_t> out(kXtfChannelHeaderSize, 0xAA);
    // The sample count passed here, 250'000, differs from the ping's 200'000 on purpose: offset 42
    // takes the argument, while the window and range are worked out from the ping's own count.
    XTFFormat::fillChannelHeader(c, std::span<uint8_t, kXtfChannelHeaderSize>(out.data(), 64), 1, 250'000, 1500.0f);
    EXPECT_EQ(getLe<uint16_t>(out, 0), 1);
    EXPECT_FLOAT_EQ(getLe<float>(out, 4), 6000.0f);  // 8 s x 750 m/s
    EXPECT_FLOAT_EQ(getLe<float>(out, 12), 6.0f);
    EXPECT_FLOAT_EQ(getLe<float>(out, 16), 8.0f);
    // The centre of 41'000 and 40'000 is 40'500, stored divided by 100. The bandwidth below uses
    // the same scale: -1000 / 100 is -10.
    EXPECT_EQ(getLe<uint16_t>(out, 26), 405);
    EXPECT_EQ(getLe<int16_t>(out, 32), -9);  // -10 + 0.5 truncated towards zero
    EXPECT_EQ(getLe<uint32_t>(out, 42), 250'000u);
    EXPECT_EQ(getLe<int16_t>(out, 58), -3);
}

TEST(XtfFormat, FileHeaderVariantsAndChannelNames) {
    // One row gives the inputs of a file header and the texts, channel count and first channel
    // frequency expected from them.
    struct Case {
        int variant;
        bool measured;  // a centre frequency of 410 kHz, else none
        XtfSystemFacts facts;
        std::string note;
        uint16_t channels;
        std::string port, starboard;
        float frequency;
    };
    // The second member is the optional pulse ID. Where it is set, the very high variant names
    // both channels after it, even when a centre frequency was measured; the single variant keeps
    // its plain names.
    const XtfSystemFacts serial{1234, std::nullopt};
    const XtfSystemFacts pulse{7, uint16_t{61000}};
    // Rows without a measured frequency expect the variant's default, such as 75 for low and 850
    // for very high. "starboard very " is cut to 15 characters, which leaves room for the
    // terminating zero in a 16-byte name.
    const std::vector<Case> cases = {
        {XtfVariantCombined, false, serial, "SN: 1234  Ombrel-MPX data", 2, "port 270", "starboard 270", 270},
        {XtfVariantLow, false, {}, "SN: 0  Sidescan data", 2, "port low", "starboard low", 75},
        {XtfVariantHigh, true, {}, "SN: 0  Sidescan data", 2, "Port   410", "Starboard  410", 410},
        {XtfVariantVeryHigh, false, serial, "SN: 1234  Sidescan data", 2, "port very high", "starboard very ", 850},
        {XtfVariantVeryHigh, true, pulse, "SN: 7  Sidescan data", 2, "PulseID: 61000", "PulseID: 61000", 410},
        {XtfVariantSubBottom, false, serial, "SN: 1234  SB data", 1, "subbottom", "", 0},
        {XtfVariantSingle, true, pulse, "SN: 7  SS data", 2, "port", "starboard", 410},
        {XtfVariantSingle, false, {}, "SN: 0  SS data", 2, "port", "starboard", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        SonarDataHeader h = header();
        h.setFullSampleCount(70'000);  // a count above 65535 reaches the channel information whole
        if (c.measured) {
            // The centre of 40'000 and 42'000 is 41'000, which gives the 410 in the names and in
            // the frequency field.
            h.setFullStartFrequency(40'000);
            h.setFullEndFrequency(42'000);
        }
        h.coordinateUnits = CoordinatesGeographic;
        XTFFormat format;
        // Longer than the file name field, so that the cut to 63 characters shows.
        const std::string name(80, 'n');
        const auto image = format.buildFileHeader(h, c.variant, name, c.facts);
        // The header alone goes through the test walker, so the fields are read back by code
        // separate from the writer's.
        const XtfFile f = walkXtf(std::vector<uint8_t>(image.begin(), image.end()));
        ASSERT_TRUE(f.headerOk);
        EXPECT_EQ(f.programName, "Quorvane");
        // This string is read up to its zero byte. Its seven characters and the zero fill bytes 10
        // to 17, right up to the next string at 18.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 10), "4301103");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()) + 18), "sonar.exe");
        EXPECT_EQ(getLe<uint16_t>(image, 34), 24);
        EXPECT_EQ(f.noteString, c.note);
        EXPECT_EQ(f.fileName, std::string(63, 'n'));
        EXPECT_EQ(getLe<uint16_t>(image, 164), 3);
        EXPECT_EQ(image[182], 0xB1);
        EXPECT_EQ(image[183], 0xC8);
        EXPECT_EQ(f.sonarChannels, c.channels);
        EXPECT_TRUE(f.otherChanInfosZero);
        EXPECT_EQ(f.chanInfo[0].name, c.port);
        EXPECT_EQ(f.chanInfo[0].samples, 70'000u);
        EXPECT_EQ(f.chanInfo[0].bytesPerSample, 2);
        EXPECT_FLOAT_EQ(f.chanInfo[0].frequency, c.frequency);
        // The type is 0 for the sub-bottom channel, 1 for port and 2 for starboard.
        EXPECT_EQ(f.chanInfo[0].type, c.channels == 1 ? 0 : 1);
        if (c.channels == 2) {
            EXPECT_EQ(f.chanInfo[1].name, c.starboard);
            EXPECT_EQ(f.chanInfo[1].type, 2);
            // Channel entries start at byte 256 and take 128 bytes each, so this is offset 40
            // within the second entry.
            EXPECT_FLOAT_EQ(getLe<float>(image, 256 + 128 + 40), 30.0f);  // tilt
        }
    }
}

TEST(XtfFormat, NotesRecord) {
    TarvikKQNTE note;
    note.time = 1'675'734'066;  // 2023-02-07 01:41:06 UTC
    // Longer than the text field, which runs from byte 56 to the end of the 256-byte record: 199
    // characters fit before the closing zero.
    note.note = std::string(300, 'x');
    const auto r = makeXtfNotesRecord(note);
    ASSERT_TRUE(r);
    const std::vector<uint8_t> b(r->begin(), r->end());
    EXPECT_EQ(getLe<uint16_t>(b, 0), 0xFACE);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(getLe<uint32_t>(b, 10), 256u);
    EXPECT_EQ(getLe<uint16_t>(b, 14), 2023);
    EXPECT_EQ(b[16], 2);
    EXPECT_EQ(b[17], 7);
    EXPECT_EQ(b[18], 1);
    EXPECT_EQ(b[19], 41);
    EXPECT_EQ(b[20], 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 56), std::string(199, 'x'));
    EXPECT_EQ(b[255], 0);
    note.time = -1;
    // A time that cannot be converted gives an empty result instead of a record with a wrong date.
    // The recording tests hand that empty result to the notes slots to clear them.
    EXPECT_FALSE(makeXtfNotesRecord(note));
}

// The sample loops run on the path the processor takes: each test below runs on every path the
// processor has.
class XtfSamplePaths : public KernelPathTest {};
QV_TEST_EVERY_KERNEL_PATH(XtfSamplePaths);

TEST_P(XtfSamplePaths, ConversionRules) {
    struct Case {
        uint16_t format;
        int16_t weighting;
        XtfSampleRule rule;
        std::vector<int16_t> in;
        std::vector<uint16_t> out;
    };
    // Format 2 with weighting 0 is scaled by 8 and clamped, except for sub-bottom data: 4095 gives
    // 32760, while 5000 would give 40000 and stops at 32767. Format 0 keeps the bits of negative
    // samples under the combined and sub-bottom rules, so -5 reads as 65531; side scan sets them
    // to 0.
    const std::vector<Case> cases = {
        {0, 0, XtfSampleRule::SideScan, {-5, 7, 32767}, {0, 7, 32767}},
        {0, 0, XtfSampleRule::Combined, {-5, 7}, {65531, 7}},
        {0, 0, XtfSampleRule::SubBottom, {-5, 7}, {65531, 7}},
        {1, 0, XtfSampleRule::SideScan, {3, 4, -32768, -32768, 0, -7}, {5, 32767, 7}},
        {2, 0, XtfSampleRule::SideScan, {5000, 1000, -5, 4095}, {32767, 8000, 0, 32760}},
        {2, 3, XtfSampleRule::SideScan, {5000, -5}, {5000, 0}},
        {2, 0, XtfSampleRule::SubBottom, {5000, -5}, {5000, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Taken from the expected output, since the input length is twice that for complex
        // samples.
        const uint32_t count = static_cast<uint32_t>(c.out.size());
        std::vector<uint8_t> source(c.in.size() * 2);
        std::memcpy(source.data(), c.in.data(), source.size());
        std::vector<uint16_t> out(count);
        ASSERT_TRUE(convertXtfSamples(source, c.format, c.weighting, count, c.rule, false, out));
        EXPECT_EQ(out, c.out);
        std::vector<uint16_t> reversed(count);
        ASSERT_TRUE(convertXtfSamples(source, c.format, c.weighting, count, c.rule, true, reversed));
        EXPECT_EQ(reversed, std::vector<uint16_t>(c.out.rbegin(), c.out.rend()));
        // One byte short: nothing is converted.
        source.pop_back();
        // The source must hold every sample in full; a short one is refused rather than converted
        // in part.
        EXPECT_FALSE(convertXtfSamples(source, c.format, c.weighting, count, c.rule, false, out));
    }
    // Every 16-bit sample through each rule's loop (its vector body and tail), in either order.
    std::vector<int16_t> every;
    // The counter is an int because an int16_t could never exceed INT16_MAX, and the loop would
    // not end.
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) every.push_back(static_cast<int16_t>(v));
    every.push_back(-3);  // one beyond a whole number of vectors
    std::vector<uint8_t> everySource(2 * every.size());
    std::memcpy(everySource.data(), every.data(), everySource.size());
    // A scalar statement of the rules to compare the loops with. The order of the tests matters:
    // kept bits are returned before negatives are set to zero, and only non-negative values reach
    // the scaling, where s * 8 is an int and cannot overflow.
    const auto wanted = [](uint16_t format, int16_t weighting, XtfSampleRule rule, int16_t s) {
        if (format == 0 && rule != XtfSampleRule::SideScan) return static_cast<uint16_t>(s);
        if (s < 0) return uint16_t{0};
        if (format == 2 && rule != XtfSampleRule::SubBottom && weighting == 0) {
            return static_cast<uint16_t>(std::min(32767, s * 8));
        }
        return static_cast<uint16_t>(s);
    };
    for (const Case& c : cases) {
        // Format 1 takes two values per sample, so this list does not fit it; the modulus test
        // below covers it.
        if (c.format == 1) continue;
        const auto count = static_cast<uint32_t>(every.size());
        std::vector<uint16_t> forward(count), backward(count);
        ASSERT_TRUE(convertXtfSamples(everySource, c.format, c.weighting, count, c.rule, false, forward));
        ASSERT_TRUE(convertXtfSamples(everySource, c.format, c.weighting, count, c.rule, true, backward));
        for (uint32_t k = 0; k < count; ++k) {
            const uint16_t want = wanted(c.format, c.weighting, c.rule, every[k]);
            ASSERT_EQ(forward[k], want) << c.format << " " << every[k];
            // In reversed order sample k lands at count - 1 - k.
            ASSERT_EQ(backward[count - 1 - k], want) << c.format << " " << every[k];
        }
    }
    std::vector<uint16_t> out(1);
    // Eight bytes are enough for one sample even as a complex pair, so the refusal comes from the
    // format, not the length. 0x0100 has a zero low byte and would pass as format 0 if only that
    // byte were looked at.
    EXPECT_FALSE(convertXtfSamples(std::vector<uint8_t>(8), 3, 0, 1, XtfSampleRule::SideScan, false, out));
    EXPECT_FALSE(convertXtfSamples(std::vector<uint8_t>(8), 0x0100, 0, 1, XtfSampleRule::SideScan, false, out));
}

// Complex samples long enough for the vector path, its tail and the far-end-first order of a
// port side, against the modulus rule (float products and sum, square root, clamped to 32767
// and truncated), with the extremes of the 16-bit range among them; then every pair whose I and Q
// lie at the edges of the range and a sweep of all 2^32 pairs (a pair is one 32-bit word).
TEST_P(XtfSamplePaths, ComplexModuliInEitherOrderAtEveryLength) {
    std::vector<uint32_t> pairs;
    // Read as signed values, 0x5A82 and 0xA57E are 23170 and -23170. With both parts of that size
    // the modulus is about 32767.3, just past the clamp, while 23169 would stay below it.
    const std::vector<uint32_t> edges = {0x0000u, 0x0001u, 0x7FFEu, 0x7FFFu, 0x8000u, 0x8001u, 0xFFFFu, 0x5A82u, 0xA57Eu};
    for (const uint32_t q : edges) {
        for (const uint32_t i : edges) pairs.push_back(q << 16 | i);
    }
    const std::vector<uint32_t> sweep = edgeAndSweepWords({});
    pairs.insert(pairs.end(), sweep.begin(), sweep.end());
    // The lengths lie on and around 16, with and without a remainder after whole groups of 16; the
    // last one runs the whole table of pairs.
    for (const uint32_t count : {1u, 15u, 16u, 17u, 33u, 100u, static_cast<uint32_t>(pairs.size())}) {
        SCOPED_TRACE(count);
        std::vector<int16_t> iq(2 * size_t{count});
        if (count == pairs.size()) {
            std::memcpy(iq.data(), pairs.data(), 4 * pairs.size());
        } else {
            // A fixed generator seeded with the count gives the same samples on every run, so a
            // failure can be repeated. Its unsigned arithmetic wraps by definition.
            uint32_t x = 12345u + count;
            for (auto& v : iq) {
                x = x * 1664525u + 1013904223u;
                v = static_cast<int16_t>(x >> 16);
            }
            // Both parts at the minimum give a sum of squares of 2^31, one more than a signed
            // 32-bit integer holds, and a modulus of about 46341 that must be clamped.
            iq[0] = -32768;
            iq[1] = -32768;
            // Index 9 is the Q of the fifth sample, so the shorter arrays must not reach this
            // line.
            if (count > 5) iq[9] = 32767;
        }
        std::vector<uint16_t> expected(count);
        for (uint32_t k = 0; k < count; ++k) {
            const float i = iq[2 * k], q = iq[2 * k + 1];
            // The sum and root stay in single precision like the rule under test. In double
            // precision a root just below a whole number could truncate to one less, where float
            // has rounded it up.
            const float m = std::sqrt(i * i + q * q);
            // The limit is tested before the cast, so the cast sees only values that fit.
            expected[k] = m >= 32767.0f ? uint16_t{32767} : static_cast<uint16_t>(m);
        }
        std::vector<uint8_t> source(iq.size() * 2);
        std::memcpy(source.data(), iq.data(), source.size());
        std::vector<uint16_t> out(count), reversed(count);
        ASSERT_TRUE(convertXtfSamples(source, 1, 0, count, XtfSampleRule::SideScan, false, out));
        ASSERT_TRUE(convertXtfSamples(source, 1, 0, count, XtfSampleRule::SideScan, true, reversed));
        EXPECT_EQ(out, expected);
        EXPECT_EQ(reversed, std::vector<uint16_t>(expected.rbegin(), expected.rend()));
    }
}

}  // namespace
}  // namespace qv::test
