/*
 * Checks the one shared look-up table that maps sample values through seven curves, at bit widths
 * from 1 to 16. The table works on a 10-bit scale, 0 to 1023: compress() brings a value of another
 * width onto that scale, takes the entry for the curve, and shifts it back to the caller's width.
 * The first tests pin single entries read through entry() and compare compress() with them; the
 * later ones cover widths, curves and values outside the valid ranges.
 */
#include "display/kernels/VideoCompression.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace qv::display {
namespace {

const videoCompression& vc() { return theVideoCompression(); }

TEST(VideoCompression, TableRowsMatchTheReferenceValues) {
    constexpr std::array<int, 5> rows{1, 10, 100, 512, 1023};
    constexpr std::array<std::array<int32_t, 5>, 7> expected{{
        {1, 10, 100, 512, 1023},
        {1, 17, 163, 641, 1023},
        {2, 22, 195, 683, 1023},
        {5, 52, 339, 793, 1023},
        {9, 85, 427, 835, 1023},
        {17, 132, 504, 864, 1023},
        {29, 190, 566, 885, 1023},
    }};
    for (int curve = 0; curve < 7; ++curve) {
        EXPECT_EQ(vc().entry(0, curve), 0) << "curve " << curve;
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(vc().entry(rows[r], curve), expected[curve][r])
                << "curve " << curve << " row " << rows[r];
            // At the table's own width the look-up is returned unchanged.
            EXPECT_EQ(vc().compress(rows[r], static_cast<uint32_t>(curve), 10),
                      expected[curve][r]);
        }
    }
}

TEST(VideoCompression, EightBitValues) {
    // These are the entries of rows 4 and 256 after the shift back. For curve 3, an input of 1
    // gives 5, so the entry of row 4 lies between 20 and 23.
    constexpr std::array<int32_t, 7> ofOne{1, 1, 2, 5, 9, 15, 24};
    constexpr std::array<int32_t, 7> ofSixtyFour{64, 93, 105, 145, 163, 176, 187};
    for (uint32_t curve = 0; curve < 7; ++curve) {
        EXPECT_EQ(vc().compress(0, curve, 8), 0);
        // 255 lands on row 1020, not 1023, so the top is reached only because that entry is at
        // least 1020 in each curve.
        EXPECT_EQ(vc().compress(255, curve, 8), 255);
        EXPECT_EQ(vc().compress(1, curve, 8), ofOne[curve]) << "curve " << curve;
        EXPECT_EQ(vc().compress(64, curve, 8), ofSixtyFour[curve]) << "curve " << curve;
        int32_t previous = 0;
        for (int32_t v = 0; v <= 255; ++v) {
            const int32_t out = vc().compress(v, curve, 8);
            // Entry (4v, curve) shifted right by 2.
            EXPECT_EQ(out, vc().entry(4 * v, static_cast<int>(curve)) >> 2);
            EXPECT_GE(out, previous);
            EXPECT_GE(out, v) << "a compressing curve never darkens";
            previous = out;
        }
    }
}

TEST(VideoCompression, LinearCurveReturnsTheInputAtNarrowWidths) {
    // Shifting up by 10 - bits and back down loses nothing, so the identity curve must give back
    // each value of these widths.
    for (int32_t bits = 1; bits <= 10; ++bits) {
        for (int32_t v = 0; v < (1 << bits); ++v) {
            ASSERT_EQ(vc().compress(v, 0, bits), v) << bits << " bits";
        }
    }
}

TEST(VideoCompression, SixteenBitValuesLoseTheLowSixBits) {
    for (uint32_t curve = 0; curve < 7; ++curve) {
        // 65535 >> 6 is row 1023, and 1023 << 6 is 65472: the six bits dropped on the way in come
        // back as zeros.
        EXPECT_EQ(vc().compress(65535, curve, 16), 65472);
        int32_t previous = 0;
        // A step of 37 is smaller than the 64 inputs that share a row, so each of the 1024 rows is
        // still visited.
        for (int32_t v = 0; v <= 65535; v += 37) {
            const int32_t out = vc().compress(v, curve, 16);
            EXPECT_EQ(out & 63, 0);
            EXPECT_LE(out, 65535);
            EXPECT_GE(out, previous);
            previous = out;
        }
    }
    // 12345 falls in row 192, which comes back as 12288.
    EXPECT_EQ(vc().compress(12345, 0, 16), 12345 & ~63);
    EXPECT_EQ(vc().compress(100 << 6, 3, 16), 339 << 6);
}

TEST(VideoCompression, InvalidWidthCurveAndValue) {
    for (int32_t v : {0, 1, 255, 1023, 65535}) {
        for (uint32_t curve : {0u, 3u, 6u}) {
            EXPECT_EQ(vc().compress(v, curve, 0), 0);
            EXPECT_EQ(vc().compress(v, curve, 17), 0);
            EXPECT_EQ(vc().compress(v, curve, -1), 0);
        }
    }
    // A curve number beyond the table: 0 inside the 10-bit scale, the top above it.
    for (uint32_t curve : {7u, 8u, 1000u}) {
        for (int32_t v : {0, 1, 512, 1023}) {
            EXPECT_EQ(vc().compress(v, curve, 10), 0);
        }
        EXPECT_EQ(vc().compress(255, curve, 8), 0);
        EXPECT_EQ(vc().compress(1024, curve, 10), 1023);
        EXPECT_EQ(vc().compress(256, curve, 8), 255);
        EXPECT_EQ(vc().compress(65535, curve, 16), 0) << "1023 is still on the scale";
    }
    for (uint32_t curve = 0; curve < 7; ++curve) {
        // Negative values give 0 at each tested width, even the lowest int32_t.
        EXPECT_EQ(vc().compress(-1, curve, 8), 0);
        EXPECT_EQ(vc().compress(std::numeric_limits<int32_t>::min(), curve, 16), 0);
        EXPECT_EQ(vc().compress(-1, curve, 1), 0);
    }
}

TEST(VideoCompression, ValuesBeyondANarrowWidthGiveTheTop) {
    // Widening onto the 10-bit scale must not wrap a large value round to a small one.
    for (uint32_t curve = 0; curve < 7; ++curve) {
        // Widening from 1 bit is a shift by 9, which would overflow 32 bits here. The value has to
        // count as above the scale, and the top entry 1023 >> 9 is 1.
        EXPECT_EQ(vc().compress(std::numeric_limits<int32_t>::max(), curve, 1), 1);
        // Shifted left by 6 in 32 bits, 1 << 29 would become 0 and come out black instead of 15.
        EXPECT_EQ(vc().compress(1 << 29, curve, 4), 15);
        EXPECT_EQ(vc().compress(std::numeric_limits<int32_t>::max(), curve, 16), 65472);
    }
}

TEST(VideoCompression, OneSharedInstance) { EXPECT_EQ(&theVideoCompression(), &theVideoCompression()); }

}  // namespace
}  // namespace qv::display
