// The transforms against a direct DFT, and the lengths they refuse.

#include "engine/dsp/DSPLibLapack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace qv::engine {
namespace {

// Sums the definition directly, in n * n steps. The forward sum has a negative exponent and no
// scaling; the inverse has a positive one and divides by n.
std::vector<ComplexDouble> directDft(const std::vector<ComplexDouble>& x, bool inverse) {
    const size_t n = x.size();
    std::vector<ComplexDouble> y(n);
    const double sign = inverse ? 1.0 : -1.0;
    for (size_t k = 0; k < n; ++k) {
        ComplexDouble s{};
        for (size_t j = 0; j < n; ++j) {
            // Reducing j * k modulo n keeps the angle within one turn and so more exact. With n =
            // 8, j = 3 and k = 5 the product 15 becomes 7, the same point on the circle.
            s += x[j] * std::polar(1.0, sign * 2.0 * std::numbers::pi * double(j * k % n) / double(n));
        }
        y[k] = inverse ? s / double(n) : s;
    }
    return y;
}

// With real set, the imaginary parts are zero and only one number is drawn per sample.
std::vector<ComplexDouble> randomSignal(size_t n, unsigned seed, bool real) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<ComplexDouble> x(n);
    for (auto& v : x) {
        v = {u(rng), real ? 0.0 : u(rng)};
    }
    return x;
}

// The parameter is the transform length n.
class TransformLengths : public ::testing::TestWithParam<size_t> {};

TEST_P(TransformLengths, ComplexTransformsMatchTheDirectDft) {
    const size_t n = GetParam();
    DSPLibLapack dsp;
    const auto x = randomSignal(n, 1, false);
    for (bool inverse : {false, true}) {
        const auto expected = directDft(x, inverse);
        std::vector<ComplexDouble> yd(n);
        // The double transform writes to a separate buffer, so both ways of calling are covered.
        ASSERT_TRUE(inverse ? dsp.fftInverseComplexDouble(x, yd) : dsp.fftForwardComplexDouble(x, yd));
        std::vector<ComplexFloat> xf(x.begin(), x.end());
        std::vector<ComplexFloat> yf(xf);  // in place
        ASSERT_TRUE(inverse ? dsp.fftInverseComplexFloat(yf, yf) : dsp.fftForwardComplexFloat(yf, yf));
        for (size_t k = 0; k < n; ++k) {
            // The limits grow with the length, since a bin sums n terms: at 1024 points they are
            // about 1e-6 for double and 1e-2 for float.
            EXPECT_LT(std::abs(yd[k] - expected[k]), 1e-9 * double(n)) << "bin " << k;
            EXPECT_LT(std::abs(ComplexDouble(yf[k]) - expected[k]), 1e-5 * double(n)) << "bin " << k;
        }
    }
}

TEST_P(TransformLengths, RealForwardGivesTheHalfSpectrumAndTheInverseReturnsTheSignal) {
    const size_t n = GetParam();
    DSPLibLapack dsp;
    const auto x = randomSignal(n, 2, true);
    const auto expected = directDft(x, false);
    std::vector<double> in(n);
    for (size_t j = 0; j < n; ++j) {
        in[j] = x[j].real();
    }
    // Bins 0 to n / 2 are stored as real and imaginary pairs, n + 2 values for even n: 8 points
    // give 5 bins or 10 values. The fill value makes a bin that is never written stand out.
    std::vector<double> spectrum(n + 2, -99.0);
    ASSERT_TRUE(dsp.fftForwardRealDouble(in, spectrum));
    for (size_t k = 0; k <= n / 2; ++k) {
        EXPECT_NEAR(spectrum[2 * k], expected[k].real(), 1e-9 * double(n));
        EXPECT_NEAR(spectrum[2 * k + 1], expected[k].imag(), 1e-9 * double(n));
    }
    std::vector<double> back(n);
    // The inverse includes the division by n, so the round trip gives back the signal without a
    // factor.
    ASSERT_TRUE(dsp.fftInverseRealDouble(spectrum, back));
    for (size_t j = 0; j < n; ++j) {
        EXPECT_NEAR(back[j], in[j], 1e-12 * double(n));
    }

    std::vector<float> inf(in.begin(), in.end());
    std::vector<float> spectrumf(n + 2);
    ASSERT_TRUE(dsp.fftForwardRealFloat(inf, spectrumf));
    std::vector<float> backf(n);
    ASSERT_TRUE(dsp.fftInverseRealFloat(spectrumf, backf));
    for (size_t j = 0; j < n; ++j) {
        EXPECT_NEAR(backf[j], inf[j], 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, TransformLengths, ::testing::Values(1, 2, 4, 8, 64, 1024));

// A length that is not a power of two would be copied whole but transformed only in part,
// and the real forward needs two more values than it is given: both are refused untouched.
TEST(Transforms, RefuseLengthsTheyCannotTransform) {
    DSPLibLapack dsp;
    std::vector<ComplexFloat> c(12, ComplexFloat(1.0f, 0.0f));
    std::vector<ComplexFloat> out(16, ComplexFloat(7.0f, 0.0f));
    EXPECT_FALSE(dsp.fftForwardComplexFloat(c, out));
    EXPECT_FALSE(dsp.fftInverseComplexFloat(std::span(c).first(0), out));
    // The length of 8 is fine here; the output is one value short.
    EXPECT_FALSE(dsp.fftForwardComplexFloat(std::span(c).first(8), std::span(out).first(7)));
    // The fill value is still there, so the refused calls have not written to the start of the
    // output.
    EXPECT_EQ(out[0], ComplexFloat(7.0f, 0.0f));

    std::vector<float> r(8, 1.0f);
    // Eight real points need 8 + 2 = 10 values, so 9 are refused and 10 accepted.
    std::vector<float> tight(9), enough(10);
    EXPECT_FALSE(dsp.fftForwardRealFloat(r, tight)) << "the half spectrum needs length + 2 values";
    EXPECT_TRUE(dsp.fftForwardRealFloat(r, enough));
    EXPECT_FALSE(dsp.fftForwardRealFloat(std::span(r).first(6), enough));
    // The point count follows from the spectrum, 9 - 2 = 7, which is not a power of two.
    EXPECT_FALSE(dsp.fftInverseRealFloat(std::span(enough).first(9), r)) << "7 points";
    // Ten values describe 8 points, but the output holds 7.
    EXPECT_FALSE(dsp.fftInverseRealFloat(enough, std::span(r).first(7)));

    // 2^22 is a power of two and the output has its two extra values, so only the upper limit on
    // the length can refuse this call.
    std::vector<double> huge((size_t{1} << 22));
    std::vector<double> hugeOut(huge.size() + 2);
    EXPECT_FALSE(dsp.fftForwardRealDouble(huge, hugeOut)) << "above 2^21 points";
}

}  // namespace
}  // namespace qv::engine
