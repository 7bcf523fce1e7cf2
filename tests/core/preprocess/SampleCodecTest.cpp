/*
 * Pins down the sample codec, which packs several samples into a 32-bit word with a common shift
 * in the word's top bits. The first tests fix sizes, code numbers and exact words; the next ones
 * cover unknown codes, short buffers and special floats. The random tests encode a block, decode
 * it with the returned code, and then read the shifts back out of the coded words to judge the
 * error sample by sample. For that they use a small description of the word layout kept here,
 * which must match the codec's own.
 */
#include "core/preprocess/SampleCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace qv {
namespace {

// index counts words, not bytes. memcpy is used because a byte vector promises no alignment for a
// 32-bit read.
uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t index) {
    uint32_t w;
    std::memcpy(&w, bytes.data() + index * 4, 4);
    return w;
}

// The caller must pass count, since the coded words do not reveal it: two samples in a word of
// seven fields look just like seven.
std::vector<uint16_t> decode16(const std::vector<uint8_t>& coded, uint32_t count, uint8_t code) {
    std::vector<uint8_t> out(size_t{count} * 2);
    // EXPECT and not ASSERT, because googletest's ASSERT macros contain a bare return and do not
    // compile in a function that returns a value.
    EXPECT_EQ(decodeSamples(out, coded, count, code), kCodecOk);
    std::vector<uint16_t> samples(count);
    // With a count of 0 the data pointers may be null, which memcpy must not be given even for
    // zero bytes.
    if (count) std::memcpy(samples.data(), out.data(), out.size());
    return samples;
}

std::vector<float> decodeFloat(const std::vector<uint8_t>& coded, uint32_t count, uint8_t code) {
    std::vector<uint8_t> out(size_t{count} * 4);
    EXPECT_EQ(decodeSamples(out, coded, count, code), kCodecOk);
    std::vector<float> samples(count);
    if (count) std::memcpy(samples.data(), out.data(), out.size());
    return samples;
}

TEST(SampleCodecTest, SizesRatiosAndSamplesPerWord) {
    // Sizes round up to whole words: ten samples take 4 words at three per word, 3 at four and 2
    // at seven. Plain packing takes two bytes a sample, and an unknown packing gives 0.
    EXPECT_EQ(packedSize16(10, 3), 8u);
    EXPECT_EQ(packedSize16(7, 3), 4u);
    EXPECT_EQ(packedSize16(10, 1), 16u);
    EXPECT_EQ(packedSize16(10, 2), 12u);
    EXPECT_EQ(packedSize16(10, 0), 20u);
    EXPECT_EQ(packedSize16(10, 4), 0u);
    // A coded float block starts with a scale word, so three floats take 4 + 4 bytes and eight at
    // four per word take 4 + 8. Two floats do not fill a word of three and give 0 here; the
    // encoding tests size their buffers with packedCodedFloatSize.
    EXPECT_EQ(packedSizeFloat(2, 1), 0u);
    EXPECT_EQ(packedSizeFloat(3, 1), 8u);
    EXPECT_EQ(packedSizeFloat(8, 2), 12u);
    EXPECT_EQ(packedSizeFloat(5, 0), 20u);
    EXPECT_EQ(packedSizeFloat(5, 7), 0u);

    // Codes 1 to 6 are 16-bit and 7 to 12 float; within each half the packing rises every two
    // codes, odd ones unsigned and even ones signed. The 16-bit ratio is bytes in over bytes out,
    // such as 7 * 2 / 4 = 3.5, and float codes report the same figures. An unknown code shares
    // ratio 1.0 with the plain one, so the packing of -1 is what tells them apart.
    const struct {
        uint8_t code;
        double ratio;
        int packing;
        bool isFloat;
        bool isSigned;
    } table[] = {
        {0, 1.0, 0, false, false}, {1, 1.5, 1, false, false}, {2, 1.5, 1, false, true},
        {3, 2.0, 2, false, false}, {4, 2.0, 2, false, true},  {5, 3.5, 3, false, false},
        {6, 3.5, 3, false, true},  {7, 1.5, 1, true, false},  {8, 1.5, 1, true, true},
        {9, 2.0, 2, true, false},  {10, 2.0, 2, true, true},  {11, 3.5, 3, true, false},
        {12, 3.5, 3, true, true},  {13, 1.0, -1, false, false}, {255, 1.0, -1, false, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(int{row.code});
        EXPECT_EQ(compressionRatio(row.code), row.ratio);
        EXPECT_EQ(packingOfCode(row.code), row.packing);
        EXPECT_EQ(isFloatCode(row.code), row.isFloat);
        EXPECT_EQ(isSignedCode(row.code), row.isSigned);
    }
    EXPECT_EQ(samplesPerWord(1), 3u);
    EXPECT_EQ(samplesPerWord(2), 4u);
    EXPECT_EQ(samplesPerWord(3), 7u);
    // Plain and unknown packings answer 1 and not 0.
    EXPECT_EQ(samplesPerWord(0), 1u);
    EXPECT_EQ(samplesPerWord(9), 1u);
}

TEST(SampleCodecTest, SevenSmallUnsignedSamplesFillOneWordInOrder) {
    // Seven 4-bit fields and the 4-bit shift fill the word. The first sample sits in the lowest
    // field, so the hex digits read in reverse order.
    const std::vector<uint16_t> samples{0, 1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> coded(4);
    EXPECT_EQ(encodeSamples16(coded, samples, 3, false), 5);
    EXPECT_EQ(wordAt(coded, 0), 0x06543210u);  // shift 0 in the top four bits
    EXPECT_EQ(decode16(coded, 7, 5), samples);
}

TEST(SampleCodecTest, SignedExtremesOfAFourBitFieldDecodeExactly) {
    // Four signed bits reach from -8 to 7, so both values fit with shift 0. Decoding must extend
    // the sign: the field 0x8 has to come back as 0xFFF8.
    const std::vector<uint16_t> samples{static_cast<uint16_t>(-8), 7};
    std::vector<uint8_t> coded(4);
    EXPECT_EQ(encodeSamples16(coded, samples, 3, true), 6);
    EXPECT_EQ(wordAt(coded, 0) >> 28, 0u);
    const std::vector<uint16_t> back = decode16(coded, 2, 6);
    EXPECT_EQ(static_cast<int16_t>(back[0]), -8);
    EXPECT_EQ(static_cast<int16_t>(back[1]), 7);
}

TEST(SampleCodecTest, SignedThreePerWordGroupOfTwentyThousandUsesShiftSix) {
    // A signed 10-bit field ends at 511. 20000 >> 4 is 1250 and too large, 20000 >> 6 is 312 and
    // fits; shifts come in steps of two here, so the two top bits hold 3.
    const std::vector<int16_t> values{20000, -12345, 777};
    std::vector<uint16_t> samples(values.begin(), values.end());
    std::vector<uint8_t> coded(4);
    EXPECT_EQ(encodeSamples16(coded, samples, 1, true), 2);
    EXPECT_EQ((wordAt(coded, 0) >> 30) * 2, 6u);
    const std::vector<uint16_t> back = decode16(coded, 3, 2);
    for (size_t i = 0; i < values.size(); ++i) {
        // Shift 6 discards six bits, which can cost at most 2^6 - 1 = 63.
        EXPECT_LE(std::abs(static_cast<int16_t>(back[i]) - values[i]), 63) << i;
    }
}

TEST(SampleCodecTest, PlainCodesCopyTheBytes) {
    const std::vector<uint16_t> samples{1, 0xFFFF, 0x8000, 42};
    std::vector<uint8_t> coded(8);
    // With packing 0 the signed flag makes no difference: the code is 0 either way.
    EXPECT_EQ(encodeSamples16(coded, samples, 0, true), 0);
    EXPECT_EQ(decode16(coded, 4, 0), samples);

    const std::vector<float> floats{1.5f, -2.25f, 1e-20f};
    std::vector<uint8_t> plain(12);
    EXPECT_EQ(encodeSamplesFloat(plain, floats, 0), 0);
    EXPECT_EQ(std::memcmp(plain.data(), floats.data(), 12), 0);
}

TEST(SampleCodecTest, UnknownPackingOrCodeWritesNothing) {
    const std::vector<uint16_t> samples{1, 2, 3};
    // 0xAB marks bytes that nobody wrote. 64 bytes are ample for three samples, so the refusals
    // below are due to the packing or code and not to the size.
    std::vector<uint8_t> out(64, 0xAB);
    EXPECT_EQ(encodeSamples16(out, samples, 4, false), kCodecUnknown);
    EXPECT_EQ(encodeSamples16(out, samples, -1, false), kCodecUnknown);
    const std::vector<float> floats{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(encodeSamplesFloat(out, floats, 4), kCodecUnknown);
    const std::vector<uint8_t> in(64, 0x11);
    for (uint8_t code : {uint8_t{13}, uint8_t{31}, uint8_t{255}}) {
        EXPECT_EQ(decodeSamples(out, in, 3, code), kCodecUnknown);
    }
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xAB; }));
}

// The input and output are heap blocks of exactly the size given, so under AddressSanitizer
// any read or write past them fails the test.
TEST(SampleCodecTest, ShortInputOrOutputIsRefusedWithoutTouchingPastIt) {
    for (uint8_t code = 0; code <= kMaxCodecCode; ++code) {
        SCOPED_TRACE(int{code});
        const uint32_t count = 50;
        const uint64_t inNeed = codedSize(count, code);
        const uint64_t outNeed = decodedSize(count, code);
        // Guards the inNeed - 1 below, which would wrap around to a huge size if the need were 0.
        ASSERT_GT(inNeed, 0u);
        auto shortIn = std::make_unique<uint8_t[]>(inNeed - 1);
        std::fill_n(shortIn.get(), inNeed - 1, 0xFF);
        auto out = std::make_unique<uint8_t[]>(outNeed);
        std::fill_n(out.get(), outNeed, 0xAB);
        EXPECT_EQ(decodeSamples({out.get(), outNeed}, {shortIn.get(), inNeed - 1}, count, code),
                  kCodecShortBuffer);
        EXPECT_TRUE(std::all_of(out.get(), out.get() + outNeed, [](uint8_t b) { return b == 0xAB; }));

        auto in = std::make_unique<uint8_t[]>(inNeed);
        // All bits set gives the highest shift pattern and full sample fields, and decoding must
        // still accept the block.
        std::fill_n(in.get(), inNeed, 0xFF);
        auto shortOut = std::make_unique<uint8_t[]>(outNeed - 1);
        EXPECT_EQ(decodeSamples({shortOut.get(), outNeed - 1}, {in.get(), inNeed}, count, code),
                  kCodecShortBuffer);
        // The same block with both sizes right succeeds, so the refusals above came from the one
        // missing byte.
        EXPECT_EQ(decodeSamples({out.get(), outNeed}, {in.get(), inNeed}, count, code), kCodecOk);
    }
    const std::vector<uint16_t> samples(10, 5);
    std::vector<uint8_t> small(packedSize16(10, 3) - 1);
    EXPECT_EQ(encodeSamples16(small, samples, 3, false), kCodecShortBuffer);
}

// The largest sample of such a block is 0, so a scale computed by dividing by it would not be
// finite. The scale word has to be 0 instead.
TEST(SampleCodecTest, AllZeroFloatBlockEncodesWithScaleZeroAndDecodesToZeros) {
    for (int packing = 1; packing <= 3; ++packing) {
        const std::vector<float> zeros(20, 0.0f);
        std::vector<uint8_t> coded(packedCodedFloatSize(20, packing));
        const uint8_t code = encodeSamplesFloat(coded, zeros, packing);
        // Zeros are not negative, so the unsigned codes 7, 9 and 11 are expected for packings 1, 2
        // and 3.
        EXPECT_EQ(code, 6 + 2 * packing - 1);
        EXPECT_EQ(wordAt(coded, 0), 0u);
        EXPECT_EQ(decodeFloat(coded, 20, code), zeros);
    }
}

TEST(SampleCodecTest, NonFiniteFloatsAreCodedAsZero) {
    const std::vector<float> samples{NAN, INFINITY, -INFINITY, 2.0f};
    std::vector<uint8_t> coded(packedCodedFloatSize(4, 2));
    const uint8_t code = encodeSamplesFloat(coded, samples, 2);
    // Code 9 is the unsigned one: minus infinity is coded as zero and does not make the block
    // signed, which would give 10.
    EXPECT_EQ(code, 9);
    const std::vector<float> back = decodeFloat(coded, 4, code);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_EQ(back[2], 0.0f);
    // The infinities must not count as the block's largest sample either, or 2.0 would not survive
    // the scaling to within 0.125.
    EXPECT_NEAR(back[3], 2.0f, 2.0f / 16);
}

// Layout of one coded word. perWord * width plus the shift bits must fit in 32: 3 * 10 + 2, 4 * 7
// + 4 and 7 * 4 + 4 fill it, and the float layout 3 * 9 + 4 leaves one bit over.
struct Field {
    uint32_t perWord;
    uint32_t width;
    bool halfShift;
};

// Three per word is the one packing whose layout differs between 16-bit and float codes. The
// default also catches plain and unknown codes, so call this only for packings 1 to 3.
Field fieldOf(uint8_t code) {
    const bool isFloat = isFloatCode(code);
    switch (packingOfCode(code)) {
        case 1: return isFloat ? Field{3, 9, false} : Field{3, 10, true};
        case 2: return {4, 7, false};
        default: return {7, 4, false};
    }
}

// With halfShift the top two bits count in twos, so binary 11 means shift 6; otherwise the top
// four bits are the shift itself.
uint32_t shiftOfWord(uint32_t word, const Field& f) { return f.halfShift ? (word >> 30) * 2 : word >> 28; }

// Tests the shifted value against the field's range: in seven unsigned bits 200 does not fit
// unshifted, but 200 >> 1 = 100 does. A negative value rounds down when shifted, so -1 stays -1 at
// every shift.
bool fits(int64_t value, uint32_t shift, const Field& f, bool isSigned) {
    const int64_t v = value >> shift;
    if (isSigned) return v >= -(int64_t{1} << (f.width - 1)) && v < (int64_t{1} << (f.width - 1));
    return v >= 0 && v < (int64_t{1} << f.width);
}

// Samples whose magnitude varies from group to group, so every shift a code has is used.
std::vector<int32_t> randomBlock(std::mt19937& rng, uint32_t count, bool isSigned, int maxBits) {
    std::vector<int32_t> v(count);
    std::uniform_int_distribution<int> bits(0, maxBits);
    int groupBits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The magnitude changes every three samples whatever the packing, so words of four or
        // seven mix large and small samples under one shift.
        if (i % 3 == 0) groupBits = bits(rng);
        // With 15 bits signed values run from -32768 to 32767; with 16 bits unsigned ones run from
        // 0 to 65535. maxBits must stay below 31 for the shift to fit an int.
        const int32_t limit = (1 << groupBits) - 1;
        std::uniform_int_distribution<int32_t> value(isSigned ? -limit - 1 : 0, limit);
        v[i] = value(rng);
    }
    return v;
}

// Every 16-bit code: each word uses the smallest shift its group fits in, each sample comes
// back within one step of that shift, and the shift stays within the code's field.
TEST(SampleCodecTest, RandomRoundTripOfEverySixteenBitCode) {
    // A fixed seed draws the same blocks on each run, so a failure can be repeated.
    std::mt19937 rng(20261214);
    for (int packing = 1; packing <= 3; ++packing) {
        for (bool isSigned : {false, true}) {
            SCOPED_TRACE(testing::Message() << "packing " << packing << " signed " << isSigned);
            for (int round = 0; round < 20; ++round) {
                const uint32_t count = std::uniform_int_distribution<uint32_t>(1, 200)(rng);
                const std::vector<int32_t> values = randomBlock(rng, count, isSigned, isSigned ? 15 : 16);
                std::vector<uint16_t> samples(values.begin(), values.end());
                std::vector<uint8_t> coded(packedSize16(count, packing));
                const uint8_t code = encodeSamples16(coded, samples, packing, isSigned);
                ASSERT_EQ(code, 2 * packing - 1 + (isSigned ? 1 : 0));
                const std::vector<uint16_t> back = decode16(coded, count, code);
                const Field f = fieldOf(code);
                const uint32_t step = f.halfShift ? 2 : 1;
                // The largest shift is what brings 16 bits down to the field width: 16 - 10 = 6,
                // 16 - 7 = 9 and 16 - 4 = 12.
                const uint32_t maxShift = f.halfShift ? 6 : (packing == 2 ? 9 : 12);
                for (uint32_t first = 0; first < count; first += f.perWord) {
                    const uint32_t shift = shiftOfWord(wordAt(coded, first / f.perWord), f);
                    ASSERT_LE(shift, maxShift);
                    // Starts true only where a smaller shift exists, and one sample that needs the
                    // present shift clears it. With four bits and a largest value of 40, shift 2
                    // is right because 40 >> 1 = 20 exceeds 15; if nothing clears the flag, the
                    // shift was too large.
                    bool fitsOneStepLess = shift >= step;
                    for (uint32_t i = first; i < std::min(count, first + f.perWord); ++i) {
                        // The decoder returns raw 16-bit patterns, so signed samples must be read
                        // as int16_t before widening, or -1 would count as 65535.
                        const int64_t decoded = isSigned ? int64_t{static_cast<int16_t>(back[i])} : back[i];
                        ASSERT_TRUE(fits(values[i], shift, f, isSigned));
                        ASSERT_LT(std::abs(decoded - values[i]), int64_t{1} << shift) << i;
                        if (shift >= step && !fits(values[i], shift - step, f, isSigned)) fitsOneStepLess = false;
                    }
                    ASSERT_FALSE(fitsOneStepLess) << "shift " << shift << " is larger than needed";
                }
            }
        }
    }
}

// Every float code: each sample comes back within the precision its word's field width
// allows relative to the largest sample of its group, plus the block's rounding step.
TEST(SampleCodecTest, RandomRoundTripOfEveryFloatCode) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    for (int packing = 1; packing <= 3; ++packing) {
        for (bool isSigned : {false, true}) {
            SCOPED_TRACE(testing::Message() << "packing " << packing << " signed " << isSigned);
            for (int round = 0; round < 30; ++round) {
                const uint32_t count = std::uniform_int_distribution<uint32_t>(1, 150)(rng);
                const double blockScale = std::exp2(exponent(rng));
                const std::vector<int32_t> raw = randomBlock(rng, count, isSigned, 20);
                std::vector<float> samples(count);
                for (uint32_t i = 0; i < count; ++i) {
                    // Dividing by 2^20, the top of the raw range, keeps the magnitudes at or below
                    // blockScale, which itself lies between 2^-30 and 2^30.
                    samples[i] = static_cast<float>(raw[i] * blockScale / (1 << 20));
                }
                // The float encoder is given no signed flag and goes by the samples. A block drawn
                // as signed may happen to hold no negative value, so the expected code is taken
                // from the samples and not from isSigned.
                const bool anyNegative = std::any_of(samples.begin(), samples.end(), [](float s) { return s < 0; });
                std::vector<uint8_t> coded(packedCodedFloatSize(count, packing));
                const uint8_t code = encodeSamplesFloat(coded, samples, packing);
                ASSERT_EQ(code, 6 + 2 * packing - 1 + (anyNegative ? 1 : 0));
                const std::vector<float> back = decodeFloat(coded, count, code);
                const Field f = fieldOf(code);
                double blockMax = 0;
                for (float s : samples) blockMax = std::max(blockMax, std::fabs(double{s}));
                // The block's own rounding: one unit of the scaled integers, which the scale
                // makes at most about 2^-(14 + width) of the block's largest sample.
                const double unit = blockMax * std::ldexp(1.0, -(12 + static_cast<int>(f.width)));
                for (uint32_t first = 0; first < count; first += f.perWord) {
                    const uint32_t last = std::min(count, first + f.perWord);
                    // Word 0 is the scale, so the groups start at word 1: at four per word, sample
                    // 8 lies in word 1 + 8 / 4 = 3.
                    ASSERT_LE(shiftOfWord(wordAt(coded, 1 + first / f.perWord), f), 15u);
                    double groupMax = 0;
                    for (uint32_t i = first; i < last; ++i) groupMax = std::max(groupMax, std::fabs(double{samples[i]}));
                    // The sign takes one bit and the largest sample may only just reach the top
                    // remaining one, so a step can be 2^-(width - 2) of it: a quarter for 4 bits,
                    // 1/32 for 7 and 1/128 for 9. The two units cover block rounding, which
                    // dominates in groups far smaller than the block's maximum.
                    const double allowed = groupMax * std::ldexp(1.0, -(static_cast<int>(f.width) - 2)) + 2 * unit;
                    for (uint32_t i = first; i < last; ++i) {
                        ASSERT_LE(std::fabs(double{back[i]} - samples[i]), allowed)
                            << "sample " << i << " of " << count << ": " << samples[i] << " came back as " << back[i];
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qv
