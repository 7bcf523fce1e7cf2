// The plain vector operations of the interface.

#include "engine/dsp/DSPLibLapack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qv::engine {
namespace {

TEST(VectorOps, ProductsConversionsAndPeaks) {
    DSPLibLapack dsp;
    const std::vector<ComplexFloat> a = {{1, 2}, {3, -1}, {0, 1}};
    const std::vector<ComplexFloat> b = {{2, 0}, {1, 1}, {0, 1}};
    std::vector<ComplexFloat> p(3);
    // Worked by hand, (1+2i)(2+0i) = 2+4i, (3-i)(1+i) = 4+2i and i·i = -1, so no conjugate is
    // taken of either factor.
    dsp.complexMultiplyFloat(a, b, p);
    EXPECT_EQ(p, (std::vector<ComplexFloat>{{2, 4}, {4, 2}, {-1, 0}}));
    std::vector<ComplexDouble> pd(2);
    dsp.complexMultiplyDouble(std::vector<ComplexDouble>{{1, 1}, {2, 0}}, std::vector<ComplexDouble>{{1, -1}, {0, 3}}, pd);
    EXPECT_EQ(pd, (std::vector<ComplexDouble>{{2, 0}, {0, 6}}));

    std::vector<float> f(4);
    // Four integers fill four floats one for one and unscaled: -32768 stays -32768.0 instead of
    // becoming -1.0.
    dsp.int16ToComplexFloat(std::vector<int16_t>{-32768, 5, 0, 32767}, f);
    EXPECT_EQ(f, (std::vector<float>{-32768.0f, 5.0f, 0.0f, 32767.0f}));

    std::vector<float> mag(2);
    dsp.magnitudeComplexFloat(std::vector<ComplexFloat>{{3, 4}, {0, -2}}, mag);
    EXPECT_EQ(mag, (std::vector<float>{5.0f, 2.0f}));

    EXPECT_EQ(dsp.maxAbsFloat(std::vector<float>{1.0f, -7.5f, 3.0f}), 7.5f);
    EXPECT_EQ(dsp.maxAbsFloat({}), 0.0f);
    // 32768 does not fit in an int16_t, so the peak has to be formed and returned in a wider type.
    EXPECT_EQ(dsp.peakAbsInt16(std::vector<int16_t>{-32768, 100}), 32768) << "the most negative value";
    EXPECT_EQ(dsp.peakAbsInt16(std::vector<int16_t>{-3, 9}), 9);
    EXPECT_EQ(dsp.peakAbsInt16({}), 0);

    std::vector<int16_t> d(4, -1);
    // The output count is the integer quotient 7 / 3 = 2, so the inputs at 0 and 3 are taken and
    // the one at 6 is not. The -1 prefill shows which slots stay untouched.
    dsp.decimateInt16(std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6}, d, 3);
    EXPECT_EQ(d, (std::vector<int16_t>{0, 3, -1, -1})) << "7 / 3 values";
    dsp.decimateInt16(std::vector<int16_t>{9, 9}, d, 0);
    EXPECT_EQ(d[0], 0) << "a factor below 1 writes nothing";
}

TEST(VectorOps, ScaledConversionTruncatesAndSaturates) {
    DSPLibLapack dsp;
    const std::vector<float> in = {1.9f, -1.9f, 20000.0f, -20000.0f, std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity()};
    std::vector<int16_t> out(in.size());
    // 1.9 * 2 = 3.8 becomes 3 where rounding would give 4, 20000 * 2 = 40000 is clamped to 32767,
    // and NaN gives 0.
    dsp.floatToInt16Scaled(in, out, 2.0f);
    EXPECT_EQ(out, (std::vector<int16_t>{3, -3, 32767, -32768, 0, 32767}));
}

}  // namespace
}  // namespace qv::engine
