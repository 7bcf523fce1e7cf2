// SEG-Y output: the float encodings, the headers field by field, and the trace writer in the
// recorder, whose files segyio (an independent reader) and a test-only walker read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "common/messages/ByteFields.h"
#include "recording/segy/SegyFloats.h"
#include "tests/recording/segy/SegyFixture.h"
#include "tests/support/KernelPathTest.h"

namespace qv::test {
namespace {

using bytes::getBe;
using bytes::getLe;

// The loops over a trace run on the path the processor takes (portable, AVX2, AVX-512): each
// test below runs on every path the processor has.
class SegyFloatPaths : public KernelPathTest {};
QV_TEST_EVERY_KERNEL_PATH(SegyFloatPaths);

TEST(SegyFloats, IbmConversionBothWays) {
    struct Case {
        float value;
        uint32_t ibm;
    };
    for (const Case& c : std::vector<Case>{{0.0f, 0}, {1.0f, 0x41100000}, {-1.0f, 0xC1100000},
                                           {-118.625f, 0xC276A000}, {0.5f, 0x40800000}}) {
        EXPECT_EQ(ieeeToIbm(c.value), c.ibm) << c.value;
        EXPECT_EQ(ibmToIeee(c.ibm), c.value) << c.value;
    }
    // Negative exponents need the floored remainder.
    for (float v : {0.001f, 1e-30f, -3.5e-20f, 6.0e30f}) {
        EXPECT_NEAR(ibmToIeee(ieeeToIbm(v)), v, std::fabs(v) * 1e-6) << v;
    }
    EXPECT_EQ(ibmToIeee(0x41012345), 0.0f);  // unnormalised: the top four fraction bits are 0
    // Beyond single precision: the largest IBM numbers are infinite, the smallest zero, each
    // with its sign (never a float of another size).
    EXPECT_EQ(ibmToIeee(0x7FFFFFFF), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ibmToIeee(0xFF100000), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ibmToIeee(0x00100000), 0.0f);
    EXPECT_TRUE(std::signbit(ibmToIeee(0x80FFFFFF)));
    EXPECT_EQ(ibmToIeee(0x80FFFFFF), 0.0f);

    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 1000.0f);
    std::vector<float> values(1000);
    for (float& v : values) v = normal(random);
    std::vector<float> buffer = values;
    ieeeToIbmFloats(buffer.data(), buffer.data(), buffer.size());  // in place, stored big-endian
    EXPECT_EQ(getBe<uint32_t>(std::span(reinterpret_cast<const uint8_t*>(buffer.data()), 4), 0), ieeeToIbm(values[0]));
    ibmToIeeeFloats(buffer.data(), buffer.data(), buffer.size());
    for (size_t i = 0; i < values.size(); ++i) {
        // IBM single precision keeps 21 to 24 bits of the fraction.
        ASSERT_NEAR(buffer[i], values[i], std::fabs(values[i]) * std::ldexp(1.0, -20)) << i;
    }
    std::vector<uint8_t> words = {1, 2, 3, 4, 5, 6, 7, 8};
    swapWords32(words.data(), 2);
    EXPECT_EQ(words, (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5}));
}

// The IBM numbers at the edges of single precision, one word at a time and through the loop
// over stored big-endian words (its vector code), with the sign of each kept.
TEST_P(SegyFloatPaths, IbmEdgesOfSinglePrecision) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        uint32_t ibm;
        float value;
    };
    const std::vector<Case> cases = {
        {0x60FFFFFF, std::numeric_limits<float>::max()},  // (1 - 2^-24) x 16^32: the largest float
        {0x60100000, 0x1p124f},
        {0x61100000, kInf},  // 16^33 / 16 = 2^128: one beyond
        {0x7F100000, kInf},
        {0x21400000, std::numeric_limits<float>::min()},  // 1/4 x 16^-31 = 2^-126: the least normal
        {0x21FFFFFF, 0x1.fffffep-125f},
        // Below the normal floats: the nearest denormal, ties to the even one, or zero.
        {0x21200000, 0x1p-127f},
        {0x21100000, 0x1p-128f},
        {0x20FFFFFF, 0x1p-128f},              // 2^-128 - 2^-152
        {0x1C180000, 0x1.8p-148f},            // 3 x 2^-149, exactly
        {0x1B800000, 0x1p-149f},              // the least denormal
        {0x1B600000, 0x1p-149f},              // 3/4 of it
        {0x1B400000, 0.0f},                   // half of it: to the even one, zero
        {0x1B100000, 0.0f},                   // 2^-152
        {0x1CFFFFFF, 0x1p-144f},              // 2^-144 - 2^-168: the bits below 2^-149 round up
        {0x40100000, 0x1p-4f},
        {0x41100000, 1.0f},
        {0x41000000, 0.0f},  // no fraction at all
        {0x410FFFFF, 0.0f},  // unnormalised
    };
    std::vector<uint8_t> stored;
    std::vector<float> expected;
    for (const Case& c : cases) {
        for (const uint32_t sign : {0u, 0x80000000u}) {
            const uint32_t word = c.ibm | sign;
            // An unnormalised word is +0 whatever its sign; every other keeps the sign.
            const bool unnormalised = (word & 0xF00000u) == 0;
            const float want = sign != 0 && !unnormalised ? -c.value : c.value;
            EXPECT_EQ(std::bit_cast<uint32_t>(ibmToIeee(word)), std::bit_cast<uint32_t>(want)) << std::hex << word;
            for (int shift = 24; shift >= 0; shift -= 8) stored.push_back(static_cast<uint8_t>(word >> shift));
            expected.push_back(want);
        }
    }
    // Enough words for the loop's vector body and its remainder.
    const std::vector<uint8_t> storedOnce = stored;
    const std::vector<float> expectedOnce = expected;
    while (expected.size() < 70) {
        stored.insert(stored.end(), storedOnce.begin(), storedOnce.end());
        expected.insert(expected.end(), expectedOnce.begin(), expectedOnce.end());
    }
    std::vector<float> converted(expected.size());
    ibmToIeeeFloats(stored.data(), converted.data(), converted.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(std::bit_cast<uint32_t>(converted[i]), std::bit_cast<uint32_t>(expected[i])) << i;
    }
}

// A denormal float is an IBM number too, with the exponent IBM floats reach far below it: its
// word is exact, or cut to the IBM fraction's 24 bits as every other float is (the last bit of a
// denormal of 2^-128 or more, whose leading hex digit holds it with one or two zero bits). The
// words, one at a time and through the trace loops, and back again.
TEST_P(SegyFloatPaths, DenormalsConvertToTheirIbmValue) {
    struct Case {
        uint32_t ieee;
        uint32_t ibm;
        uint32_t back;  // the IEEE bits read back from the IBM word
    };
    const std::vector<Case> cases = {
        {0x00000001, 0x1B800000, 0x00000001},  // 2^-149 = 1/2 x 16^-37
        {0x80000001, 0x9B800000, 0x80000001},
        {0x00000002, 0x1C100000, 0x00000002},  // 2^-148 = 1/16 x 16^-36
        {0x00012345, 0x1F91A280, 0x00012345},
        {0x001FFFFF, 0x20FFFFF8, 0x001FFFFF},  // the largest held exactly
        {0x00200001, 0x21100000, 0x00200000},  // 2^-128 and 2^-149: the last bit cut
        {0x00400000, 0x21200000, 0x00400000},  // 2^-127
        {0x807FFFFF, 0xA13FFFFF, 0x807FFFFE},  // the largest denormal, negative
    };
    std::vector<uint32_t> ieee;
    for (const Case& c : cases) {
        EXPECT_EQ(ieeeToIbm(std::bit_cast<float>(c.ieee)), c.ibm) << std::hex << c.ieee;
        EXPECT_EQ(std::bit_cast<uint32_t>(ibmToIeee(c.ibm)), c.back) << std::hex << c.ibm;
        ieee.push_back(c.ieee);
    }
    // Every fifth positive denormal through the trace loops: each comes back whole when below
    // 2^-128, with its last bit cut above.
    for (uint32_t fraction = 1; fraction < 0x800000u; fraction += 5) ieee.push_back(fraction);
    std::vector<uint32_t> words(ieee.size());
    ieeeToIbmFloats(reinterpret_cast<const float*>(ieee.data()), words.data(), words.size());
    std::vector<uint32_t> back(ieee.size());
    ibmToIeeeFloats(words.data(), reinterpret_cast<float*>(back.data()), back.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(getBe<uint32_t>(std::span(reinterpret_cast<const uint8_t*>(&words[i]), 4), 0), cases[i].ibm) << i;
        EXPECT_EQ(back[i], cases[i].back) << i;
    }
    size_t wrong = 0;
    for (size_t i = cases.size(); i < ieee.size() && wrong == 0; ++i) {
        if (back[i] != (ieee[i] < 0x200000u ? ieee[i] : ieee[i] & ~1u)) wrong = i;
    }
    EXPECT_EQ(wrong, 0u) << "the first that does not come back: " << std::hex << ieee[wrong] << " as " << back[wrong];
}

// IBM to IEEE and back gives the same word wherever the float holds the IBM number: every
// normalised fraction between 2^-124 and 2^128.
TEST(SegyFloats, IbmWordsOfTheNormalFloatsComeBackWhole) {
    std::mt19937 random(5);
    std::uniform_int_distribution<uint32_t> exponent(0x22, 0x60), fraction(0x100000, 0xFFFFFF);
    for (int i = 0; i < 100'000; ++i) {
        const uint32_t word = (random() & 0x80000000u) | exponent(random) << 24 | fraction(random);
        ASSERT_EQ(ieeeToIbm(ibmToIeee(word)), word) << std::hex << word;
    }
}

// The loops over a trace take other steps than the one-word conversions (fewer of them a
// sample, in vector code where the processor has it): every word must come out the same, at
// every length and alignment of the buffer (the vector body and each remainder). The words: the
// edges of each exponent of either encoding, read as the other too, random words, and a sweep of
// all 2^32 at a fixed stride.
std::vector<uint32_t> conversionWords() {
    std::vector<uint32_t> words = edgeAndSweepWords(
        {{23, {0u, 1u, 2u, 0x0FFFFFu, 0x100000u, 0x3FFFFFu, 0x400000u, 0x7FFFFEu, 0x7FFFFFu}},
         {24, {0u, 1u, 0x0FFFFFu, 0x100000u, 0x100001u, 0x7FFFFFu, 0x800000u, 0xFFFFFEu, 0xFFFFFFu}}});
    for (const uint32_t exponent : {0u, 1u, 2u, 3u, 4u, 5u, 30u, 31u, 32u, 33u, 34u, 63u, 64u, 65u, 95u, 96u, 97u, 98u,
                                    126u, 127u, 128u, 200u, 253u, 254u, 255u}) {
        for (const uint32_t fraction : {0u, 1u, 0x7FFFFFu, 0x400000u, 0x0FFFFFu, 0x100000u, 0x123456u}) {
            // Read as IEEE bits: zeros, denormals, infinities and NaNs, the edges of each exponent.
            words.push_back(exponent << 23 | fraction);
            words.push_back(0x80000000u | exponent << 23 | fraction);
            // Read as IBM words: the exponent field's seven bits, normalised or not.
            words.push_back((exponent & 0x7Fu) << 24 | (fraction & 0xFFFFFFu));
            words.push_back(0x80000000u | (exponent & 0x7Fu) << 24 | (fraction << 1 & 0xFFFFFFu));
        }
    }
    std::mt19937 random(11);
    for (int i = 0; i < 200'000; ++i) words.push_back(static_cast<uint32_t>(random()));
    return words;
}

TEST_P(SegyFloatPaths, TraceLoopsGiveTheOneWordResultsAtEveryLengthAndAlignment) {
    const std::vector<uint32_t> words = conversionWords();
    const auto bigEndianBytes = [](uint32_t w) {
        return std::array<uint8_t, 4>{static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                                      static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
    };
    // The whole table at once, then short runs of each length from 0 to 40 starting one byte
    // in (a file's buffer need not be aligned), so each remainder of the vector loop is met.
    std::vector<std::pair<size_t, size_t>> runs = {{0, words.size()}};
    for (size_t length = 0; length <= 40; ++length) runs.emplace_back(length * 7, length);
    for (const auto& [first, length] : runs) {
        SCOPED_TRACE(testing::Message() << "from " << first << ", " << length << " words");
        std::vector<uint8_t> ieee(4 * length + 1), ibm(4 * length + 1), back(4 * length + 1);
        for (size_t i = 0; i < length; ++i) std::memcpy(&ieee[1 + 4 * i], &words[first + i], 4);
        ieeeToIbmFloats(reinterpret_cast<const float*>(ieee.data() + 1), ibm.data() + 1, length);
        for (size_t i = 0; i < length; ++i) {
            const uint32_t w = words[first + i];
            const auto want = bigEndianBytes(ieeeToIbm(std::bit_cast<float>(w)));
            ASSERT_TRUE(std::equal(want.begin(), want.end(), ibm.begin() + 1 + 4 * i)) << std::hex << w;
        }
        // IBM to IEEE from the words read as stored IBM words, and in place.
        std::vector<uint8_t> stored(4 * length + 1);
        for (size_t i = 0; i < length; ++i) {
            const auto b = bigEndianBytes(words[first + i]);
            std::copy(b.begin(), b.end(), stored.begin() + 1 + 4 * static_cast<ptrdiff_t>(i));
        }
        ibmToIeeeFloats(stored.data() + 1, reinterpret_cast<float*>(back.data() + 1), length);
        ibmToIeeeFloats(stored.data() + 1, reinterpret_cast<float*>(stored.data() + 1), length);
        EXPECT_EQ(back, stored) << "in place as from another buffer";
        for (size_t i = 0; i < length; ++i) {
            uint32_t got;
            std::memcpy(&got, &back[1 + 4 * i], 4);
            ASSERT_EQ(got, std::bit_cast<uint32_t>(ibmToIeee(words[first + i]))) << std::hex << words[first + i];
        }
        // The byte reversal of IEEE words stored the other way round.
        swapWords32(ieee.data() + 1, length);
        for (size_t i = 0; i < length; ++i) {
            ASSERT_EQ(getBe<uint32_t>(std::span<const uint8_t>(ieee), 1 + 4 * i), words[first + i]) << i;
        }
    }
    // The conversion leaves the caller's float mode as it found it: its arithmetic keeps its
    // denormals after it.
    volatile float least = std::numeric_limits<float>::min();
    volatile float quarter = 0.25f;
    EXPECT_EQ(least * quarter, 0x1p-128f);
}

// The common trace goes from the ping's 16-bit samples to the words written in one pass: the
// same words as the samples made floats, times the weighting factor, then put in the file's form.
TEST_P(SegyFloatPaths, SixteenBitSamplesToEachFormInOnePass) {
    std::vector<int16_t> samples;
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) samples.push_back(static_cast<int16_t>(v));
    struct Form {
        SegySampleForm form;
        const char* name;
    };
    const Form forms[] = {{SegySampleForm::IbmBigEndian, "IBM"},
                          {SegySampleForm::IeeeBigEndian, "IEEE big-endian"},
                          {SegySampleForm::IeeeHost, "IEEE"}};
    // Powers of two (the pings' weighting factors) take their own steps to IBM: every exponent
    // modulo four, and the largest and least they take (2^111 and 2^-126) and the next beyond.
    // 2^-140 makes denormals and zeros of the smaller samples; the least normal factor never
    // makes a denormal, the one below it does; zero and infinity make no fraction at all.
    for (const float factor : {1.0f, 0x1p-1f, 0x1p-3f, 0x1p-15f, 0x1p10f, 0x1p111f, 0x1p112f, -2.5f, 0x1p-140f,
                               0x1p-126f, 0x1p-127f, -0x1p-127f, -0x1p-2f, 0.0f, std::numeric_limits<float>::infinity()}) {
        for (const Form& f : forms) {
            SCOPED_TRACE(testing::Message() << f.name << " times " << factor);
            for (const size_t length : {samples.size(), size_t{0}, size_t{1}, size_t{7}, size_t{9}, size_t{31}}) {
                std::vector<uint8_t> out(4 * length);
                scaledInt16ToFloats(samples.data(), factor, out.data(), length, f.form);
                for (size_t i = 0; i < length; ++i) {
                    const float value = static_cast<float>(samples[i]) * factor;
                    uint32_t want = std::bit_cast<uint32_t>(value);
                    if (f.form == SegySampleForm::IbmBigEndian) want = ieeeToIbm(value);
                    const uint32_t got = f.form == SegySampleForm::IeeeHost
                                             ? getLe<uint32_t>(std::span<const uint8_t>(out), 4 * i)
                                             : getBe<uint32_t>(std::span<const uint8_t>(out), 4 * i);
                    ASSERT_EQ(got, want) << samples[i];
                }
            }
        }
    }
}

SonarDataHeader headerFor(uint32_t startDepth, uint32_t intervalNs) {
    SonarDataHeader h{};
    h.startDepth = startDepth;
    h.sampleInterval = intervalNs;
    return h;
}

TEST(SegyHeaders, DelayIntervalAndPositionFields) {
    SegyOptions o;
    std::vector<uint8_t> t(240);
    std::array<uint8_t, kSegyBinaryHeaderSize> b{};
    // A 20 ms window start; an interval of 20.6 us is cut in the binary header and rounded in
    // the trace header.
    buildSegyTraceHeader(headerFor(1000, 20'000), o, 1, 1, 100, 1, t);
    EXPECT_EQ(getBe<int16_t>(t, 108), 20);
    buildSegyTraceHeader(headerFor(0, 20'600), o, 1, 1, 100, 1, t);
    EXPECT_EQ(getBe<int16_t>(t, 116), 21);
    buildSegyBinaryHeader(headerFor(0, 20'600), o, 100, 1, b);
    EXPECT_EQ(getBe<int16_t>(b, 16), 20);
    // 64-bit: six seconds of delay.
    buildSegyTraceHeader(headerFor(300'000, 20'000), o, 1, 1, 100, 1, t);
    EXPECT_EQ(getBe<int16_t>(t, 108), 6000);

    struct Case {
        int16_t units;
        bool degrees;
        int32_t x;
        int16_t scalar, unitsField;
    };
    for (const Case& c : std::vector<Case>{{CoordinatesGeographic, true, 120'000, -10000, 3},
                                           {CoordinatesGeographic, false, 4'320'000, -100, 2},
                                           {CoordinatesMillimetres, false, 7'200'000, -1000, 1},
                                           {CoordinatesDecimetres, false, 7'200'000, -10, 1},
                                           {CoordinatesNone, false, 0, 0, 0}}) {
        SonarDataHeader h{};
        h.coordinateUnits = c.units;
        h.longitudeOrX = 7'200'000;  // 12 degrees in minutes x 10000
        o.latLonDegrees = c.degrees;
        buildSegyTraceHeader(h, o, 1, 1, 100, 1, t);
        EXPECT_EQ(getBe<int32_t>(t, 80), c.x) << c.units << c.degrees;
        EXPECT_EQ(getBe<int32_t>(t, 72), c.x);
        EXPECT_EQ(getBe<int16_t>(t, 70), c.scalar);
        EXPECT_EQ(getBe<int16_t>(t, 88), c.unitsField);
    }
}

TEST(SegyHeaders, TextHeaderCardsInEbcdicOrAscii) {
    SonarDataHeader h{};
    h.dayOfYear = 45;
    h.year = 2024;
    std::array<uint8_t, kSegyTextHeaderSize> text{};
    SegyOptions o;
    o.ebcdic = true;
    o.heaveCorrected = true;
    buildSegyTextHeader(h, o, text);
    const auto& table = asciiToEbcdicTable();
    EXPECT_EQ(text[0], 0xC3);
    EXPECT_EQ(text[1], 0x40);
    EXPECT_EQ(text[79], 0x40);
    std::string card38 = "C38 QUORVANE SUB-BOTTOM DATA: HEAVE CORRECTED";
    for (size_t i = 0; i < card38.size(); ++i) EXPECT_EQ(text[37 * 80 + i], table[static_cast<uint8_t>(card38[i])]);
    EXPECT_EQ(table['['], 0xAD);
    EXPECT_EQ(table[']'], 0xBD);
    EXPECT_EQ(table['^'], 0x5F);
    std::vector<int> seen(256);
    for (uint8_t v : table) ++seen[v];
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256) << "one to one";

    o.revision = 2;  // always ASCII
    buildSegyTextHeader(h, o, text);
    EXPECT_EQ(std::string(text.begin() + 38 * 80, text.begin() + 38 * 80 + 14), "C39 SEG Y REV2");
    EXPECT_EQ(std::string(text.begin() + 2 * 80, text.begin() + 2 * 80 + 31), "C 3 FILE NO:          DAY:  45 ");
}

// Pings whose samples go 0, 1, 2, ... with alternating sign, at a position in millimetres.
SonarMessagePtr sbPing(uint8_t channel, uint32_t count, uint32_t ping, uint16_t format = 0) {
    SonarMessagePtr m = samplePing(SubsystemSubBottom, channel, count, format,
                                   [ping](uint32_t i) { return (i % 2 ? -1 : 1) * static_cast<int>((i + ping) % 3000); },
                                   ping);
    SonarDataHeader& h = *sonarDataHeader(*m);
    h.coordinateUnits = CoordinatesMillimetres;
    h.longitudeOrX = 512'345'678;
    h.latitudeOrY = 1'234'567;
    h.depth = 12'345;
    h.altitude = 6'789;
    h.startDepth = 500;  // 10 ms at 20 us
    return m;
}

// The values a ping's samples make in the file (format 0, no scale).
float sampleValue(uint32_t ping, uint32_t i) { return static_cast<float>((i % 2 ? -1 : 1) * static_cast<int>((i + ping) % 3000)); }

class SegyWriterTest : public SegyTest {};

TEST_F(SegyWriterTest, Revision1BigEndianIbmFilesReadBySegyio) {
    for (bool ebcdic : {true, false}) {
        SCOPED_TRACE(ebcdic);
        const std::string name = ebcdic ? "Ebcdic" : "Ascii";
        recordSegy(name, [&](StorageControl& c) { c.segyTextFormat = ebcdic ? 1 : 0; });
        for (uint32_t p = 1; p <= 3; ++p) trace(sbPing(0, 1200, p));
        stopRecording();
        idle();
        const nlohmann::json s = segyio(path(name + ".sgy"));
        ASSERT_FALSE(s.is_null());
        EXPECT_EQ(s["traces"], 3);
        EXPECT_EQ(s["format"], 1);
        EXPECT_EQ(s["samples"], 1200);
        EXPECT_EQ(s["interval"], 20);
        EXPECT_EQ(s["revision"], 256);  // 1.0 as the binary header's two bytes
        const std::string text = s[ebcdic ? "textCp037" : "textAscii"];
        if (ebcdic) { EXPECT_EQ(s["segyioText"].get<std::string>().substr(0, 11), "C 1 CLIENT:"); }
        EXPECT_EQ(text.substr(0, 11), "C 1 CLIENT:");
        EXPECT_EQ(text.substr(39 * 80, 22), "C40 END TEXTUAL HEADER");
        EXPECT_EQ(text.substr(38 * 80, 14), "C39 SEG Y REV1");
        for (uint32_t p = 1; p <= 3; ++p) {
            const auto& h = s["headers"][p - 1];
            EXPECT_EQ(h["sequenceLine"], p);
            EXPECT_EQ(h["sequenceFile"], p);
            EXPECT_EQ(h["ping"], p);
            EXPECT_EQ(h["traceNumber"], 1);
            EXPECT_EQ(h["sourceX"], 512'345'678);
            EXPECT_EQ(h["groupY"], 1'234'567);
            EXPECT_EQ(h["coordinateScalar"], -1000);
            EXPECT_EQ(h["units"], 1);
            EXPECT_EQ(h["sourceDepth"], 12'345);
            EXPECT_EQ(h["elevation"], 6'789);
            EXPECT_EQ(h["elevationScalar"], -1000);
            EXPECT_EQ(h["delay"], 10);
            EXPECT_EQ(h["samples"], 1200);
            EXPECT_EQ(h["interval"], 20);
            EXPECT_EQ(h["year"], 2023);
            EXPECT_EQ(h["day"], 60);
            EXPECT_EQ(h["hour"], 5);
            EXPECT_EQ(h["minute"], 6);
            EXPECT_EQ(h["second"], 7);
            EXPECT_EQ(h["timeBasis"], 4);
            const auto& data = s["data"][p - 1];
            ASSERT_EQ(data.size(), 1200u);
            for (uint32_t i = 0; i < 1200; ++i) {
                const float want = sampleValue(p, i);
                ASSERT_NEAR(data[i].get<double>(), want, std::fabs(want) * 1e-6) << i;
            }
        }
    }
}

TEST_F(SegyWriterTest, LittleEndianIeeeFilesStateTheirOrderAndFormat) {
    recordSegy("Little", [](StorageControl& c) {
        c.segyEndian = 1;
        c.segyFormat = 1;  // the samples are IEEE all the same: the header says 5
    });
    for (uint32_t p = 1; p <= 2; ++p) trace(sbPing(0, 800, p));
    stopRecording();
    idle();
    const SegyWalk w = walkSegyFile(path("Little.sgy"));
    ASSERT_TRUE(w.whole) << w.problem;
    EXPECT_TRUE(w.littleEndian);
    EXPECT_EQ((std::vector<uint8_t>(w.binary.begin() + 96, w.binary.begin() + 100)), (std::vector<uint8_t>{4, 3, 2, 1}));
    const nlohmann::json s = segyio(path("Little.sgy"), true);
    ASSERT_FALSE(s.is_null());
    EXPECT_EQ(s["traces"], 2);
    EXPECT_EQ(s["format"], 5);
    EXPECT_EQ(s["headers"][1]["ping"], 2);
    EXPECT_EQ(s["headers"][1]["groupX"], 512'345'678);
    EXPECT_EQ(s["data"][1][11].get<double>(), sampleValue(2, 11));
}

TEST_F(SegyWriterTest, Revision2HasTheByteOrderConstantAndAnExtensionPerTrace) {
    for (int endian : {0, 1}) {
        SCOPED_TRACE(endian);
        const std::string name = endian ? "R2Little" : "R2Big";
        recordSegy(name, [&](StorageControl& c) {
            c.segyRevision = 2;
            c.segyEndian = endian;
            c.segyTextFormat = 1;  // revision 2 writes ASCII anyway
        });
        trace(sbPing(0, 40'000, 1));
        trace(sbPing(0, 40'000, 2));
        stopRecording();
        idle();
        const SegyWalk w = walkSegyFile(path(name + ".sgy"));
        ASSERT_TRUE(w.whole) << w.problem;
        const std::vector<uint8_t> constant(w.binary.begin() + 96, w.binary.begin() + 100);
        EXPECT_EQ(constant, endian ? (std::vector<uint8_t>{4, 3, 2, 1}) : (std::vector<uint8_t>{1, 2, 3, 4}));
        EXPECT_EQ(w.binary[300], 2);
        EXPECT_EQ(w.formatCode, endian ? 5 : 1);  // the code of the samples written, under revision 2 too
        EXPECT_EQ(std::string(w.text.begin(), w.text.begin() + 3), "C 1");
        ASSERT_EQ(w.traces.size(), 2u);
        for (const SegyTrace& t : w.traces) {
            EXPECT_EQ(t.samples, 40'000u) << "no decimation under revision 2";
            EXPECT_EQ(w.u32(t.extension, 136), 40'000u);
            EXPECT_EQ(w.u32(t.extension, 140), 890'000'000u);
            EXPECT_DOUBLE_EQ(w.f64(t.extension, 112), 512'345.678);
            EXPECT_DOUBLE_EQ(w.f64(t.extension, 56), 12.345);
        }
    }
}

TEST_F(SegyWriterTest, Revision1DecimatesLongTracesToTheLargerMagnitude) {
    recordSegy("Long", [](StorageControl& c) { c.segyFormat = 5; });
    SonarMessagePtr m = samplePing(SubsystemSubBottom, 0, 40'000, 0, [](uint32_t i) { return i % 2 ? -int(i % 7000) : int(i % 5000); });
    sonarDataHeader(*m)->sampleInterval = 10'000;
    trace(std::move(m));
    stopRecording();
    idle();
    const SegyWalk w = walkSegyFile(path("Long.sgy"));
    ASSERT_TRUE(w.whole) << w.problem;
    EXPECT_EQ(w.formatCode, 5);
    EXPECT_EQ(w.i16(w.binary, 16), 20);  // 20 us
    ASSERT_EQ(w.traces.size(), 1u);
    ASSERT_EQ(w.traces[0].samples, 20'000u);
    for (uint32_t k = 0; k < 20'000; k += 997) {
        const int a = static_cast<int>((2 * k) % 5000), b = -static_cast<int>((2 * k + 1) % 7000);
        const int want = std::abs(b) > std::abs(a) ? b : a;
        EXPECT_EQ(w.ieee(w.traces[0], k), static_cast<float>(want)) << k;
    }
}

TEST_F(SegyWriterTest, AWindowStartBetweenMillisecondsIsPaddedToTheDelay) {
    recordSegy("Pad");
    SonarMessagePtr m = sbPing(0, 1000, 1);
    sonarDataHeader(*m)->startDepth = 100;
    sonarDataHeader(*m)->sampleInterval = 4'000;  // 0.4 ms: the delay field says 0
    trace(std::move(m));
    stopRecording();
    idle();
    const SegyWalk w = walkSegyFile(path("Pad.sgy"));
    ASSERT_EQ(w.traces.size(), 1u);
    EXPECT_EQ(w.i16(w.traces[0].header, 108), 0);
    EXPECT_EQ(w.traces[0].samples, 1100u);
    for (size_t k = 0; k < 100; ++k) ASSERT_EQ(w.u32(w.traces[0].data, 4 * k), 0u) << k;
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[0].data, 4 * 102)), sampleValue(1, 2));
}

TEST_F(SegyWriterTest, AHeaveBeyondTheRoomRaisesTheLimitForGood) {
    recordSegy("Heave", [](StorageControl& c) {
        c.segyHeaveCorrect = 1;
        c.segyHeaveMaxMeters = 3.0f;
    });
    SonarMessagePtr m = sbPing(0, 1000, 1);
    SonarDataHeader& h = *sonarDataHeader(*m);
    h.startDepth = 0;
    h.validityFlags |= ValidHeave;
    h.heave = 4.0f;
    trace(std::move(m));
    idle();
    EXPECT_FLOAT_EQ(storage.getStorageControl().segyHeaveMaxMeters, 4.0f);
    SonarMessagePtr down = sbPing(0, 1000, 2);
    sonarDataHeader(*down)->startDepth = 0;
    sonarDataHeader(*down)->validityFlags |= ValidHeave;
    sonarDataHeader(*down)->heave = -1.0f;
    trace(std::move(down));
    stopRecording();
    idle();
    EXPECT_FLOAT_EQ(storage.getStorageControl().segyHeaveMaxMeters, 4.0f);
    const SegyWalk w = walkSegyFile(path("Heave.sgy"));
    ASSERT_EQ(w.traces.size(), 2u);
    // Room for 4 m at 20 us: 4 / 750 x 50000 = 267 samples; +4 m shifts the data by 267.
    EXPECT_EQ(w.traces[0].samples, 1267u);
    for (size_t k = 0; k < 267; ++k) ASSERT_EQ(w.u32(w.traces[0].data, 4 * k), 0u);
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[0].data, 4 * 268)), sampleValue(1, 1));
    // -1 m drops the first 67 samples.
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[1].data, 0)), sampleValue(2, 67));
}

// The room grows a metre at a time and stays within the 1..10 m the setting holds, whatever
// fraction it started from; a heave beyond the largest room keeps the largest room.
TEST_F(SegyWriterTest, TheHeaveRoomGrowsWithinItsRange) {
    struct Row {
        float room;
        float heave;
        float grown;
    };
    const Row rows[] = {{9.5f, 9.8f, 10.0f}, {9.5f, 25.0f, 10.0f}, {2.5f, 3.0f, 3.5f}, {10.0f, 10.0f, 10.0f}};
    int set = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "room " << row.room << " heave " << row.heave);
        const std::string name = "Room" + std::to_string(++set);
        recordSegy(name, [&row](StorageControl& c) {
            c.segyHeaveCorrect = 1;
            c.segyHeaveMaxMeters = row.room;
        });
        SonarMessagePtr m = sbPing(0, 1000, 1);
        sonarDataHeader(*m)->startDepth = 0;
        sonarDataHeader(*m)->validityFlags |= ValidHeave;
        sonarDataHeader(*m)->heave = row.heave;
        trace(std::move(m));
        stopRecording();
        idle();
        EXPECT_FLOAT_EQ(storage.getStorageControl().segyHeaveMaxMeters, row.grown);
        const SegyWalk w = walkSegyFile(path(name + ".sgy"));
        ASSERT_EQ(w.traces.size(), 1u);
        // 1000 samples at 20 us and the room's samples: 750 m of two-way travel a second.
        const auto roomSamples = static_cast<uint32_t>(std::lround(row.grown / 750.0 * 50'000));
        EXPECT_EQ(w.traces[0].samples, 1000u + roomSamples);
    }
}

TEST_F(SegyWriterTest, ThreeChannelFilesWriteEnvelopeRealAndImaginaryTraces) {
    recordSegy("Three", [](StorageControl& c) { c.segyFileFormat = 1; });
    trace(samplePing(SubsystemSubBottom, 0, 100, 1, [](uint32_t i) { return i % 2 ? 4 : 3; }));
    trace(samplePing(SubsystemSubBottom, 0, 100, 0, [](uint32_t) { return 9; }, 2));
    stopRecording();
    idle();
    const SegyWalk w = walkSegyFile(path("Three.sgy"));
    ASSERT_TRUE(w.whole) << w.problem;
    EXPECT_EQ(w.i16(w.binary, 12), 3);
    ASSERT_EQ(w.traces.size(), 6u);
    for (size_t t = 0; t < 6; ++t) {
        EXPECT_EQ(w.u32(w.traces[t].header, 12), t % 3 + 1) << t;
        EXPECT_EQ(w.u32(w.traces[t].header, 0), t + 1) << t;
    }
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[0].data, 0)), 5.0f);
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[1].data, 0)), 3.0f);
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[2].data, 0)), 4.0f);
    EXPECT_EQ(ibmToIeee(w.u32(w.traces[3].data, 0)), 9.0f);
    EXPECT_EQ(w.u32(w.traces[4].data, 0), 0u);
    EXPECT_EQ(w.u32(w.traces[5].data, 0), 0u);
}

// Pings queued faster than the disk takes them are held back and written together; the writer
// lends its trace buffers to the file set instead of copying them there, so each trace held must
// keep its own samples while the writer encodes the next ones (one trace a ping, and three).
TEST_F(SegyWriterTest, TracesHeldBackTogetherKeepTheirOwnSamples) {
    constexpr uint32_t kPings = 12;
    constexpr uint32_t kSamples = 3000;  // 12 KB a trace: lent, and a few dozen held at once
    for (const bool three : {false, true}) {
        SCOPED_TRACE(three ? "three traces" : "one trace");
        const std::string name = three ? "HeldThree" : "HeldOne";
        recordSegy(name, [&](StorageControl& c) { c.segyFileFormat = three ? 1 : 0; });
        // All queued before the recorder runs: every ping but the last has more behind it.
        // Format 3 (16-bit real samples) makes the real trace a copy of the envelope.
        const uint16_t format = three ? 3 : 0;
        for (uint32_t p = 1; p <= kPings; ++p)
            ASSERT_EQ(bus->postMessage(sbPing(0, kSamples, p, format), MessageSourceSonarData, 0), kPostQueued);
        drain();
        stopRecording();
        idle();
        const SegyWalk w = walkSegyFile(path(name + ".sgy"));
        ASSERT_TRUE(w.whole) << w.problem;
        const uint32_t perPing = three ? 3 : 1;
        ASSERT_EQ(w.traces.size(), kPings * perPing);
        for (uint32_t p = 1; p <= kPings; ++p) {
            const SegyTrace& t = w.traces[(p - 1) * perPing];
            const size_t first = t.samples - kSamples;  // after the delay's padding
            for (uint32_t i = 0; i < kSamples; i += 7)
                ASSERT_EQ(ibmToIeee(w.u32(t.data, 4 * (first + i))), sampleValue(p, i)) << "ping " << p << " sample " << i;
            if (three) {
                // The real trace is the envelope, the imaginary one zeros.
                EXPECT_EQ(w.traces[(p - 1) * 3 + 1].data, t.data) << "ping " << p;
                const std::vector<uint8_t>& imaginary = w.traces[(p - 1) * 3 + 2].data;
                EXPECT_TRUE(std::all_of(imaginary.begin(), imaginary.end(), [](uint8_t b) { return b == 0; }))
                    << "ping " << p;
            }
        }
    }
}

TEST_F(SegyWriterTest, ShortBodiesAndOtherChannelsWithoutTheirFileWriteNothing) {
    recordSegy("Short", [](StorageControl& c) { c.segyChange = 1; });
    SonarMessagePtr m = sbPing(0, 1000, 1);
    sonarDataHeader(*m)->setFullSampleCount(5000);  // more than the body holds
    trace(std::move(m));
    trace(sbPing(0, 30, 2));  // fewer than 50 samples
    trace(sbPing(1, 1000, 3));  // "A.sgy" is not recorded on this model
    trace(sbPing(0, 1000, 4));
    trace(sbPing(0, 2000, 5));  // a new length: a new set
    stopRecording();
    idle();
    EXPECT_FALSE(exists("ShortA.sgy"));
    const SegyWalk w = walkSegyFile(path("Short.sgy"));
    ASSERT_EQ(w.traces.size(), 1u);
    EXPECT_EQ(w.u32(w.traces[0].header, 8), 4u);
    const SegyWalk next = walkSegyFile(path("Short.001.sgy"));
    ASSERT_EQ(next.traces.size(), 1u);
    EXPECT_EQ(next.u32(next.traces[0].header, 0), 1u) << "the sequence starts again in the new file";
    EXPECT_EQ(next.u16(next.binary, 20), 2000);
}

}  // namespace
}  // namespace qv::test
