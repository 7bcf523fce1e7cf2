#pragma once
// The engine's interface to its numerical routines: transforms, vector operations and dense
// Hermitian linear algebra. The angle estimation calls only hermitianEigen; the rest is kept
// complete so that a later estimator or a test can use it without a second library.
//
// Arrays travel as spans, so an implementation can check every length it is given and never
// read or write past a caller's buffer.

#include <complex>
#include <cstdint>
#include <span>

namespace qv::engine {

using ComplexFloat = std::complex<float>;
using ComplexDouble = std::complex<double>;

// Outcome of an eigen-decomposition. Only Ok leaves meaningful outputs.
enum class EigenStatus {
    Ok,
    NotComputed,     // this implementation has no eigen solver
    BadArguments,    // order outside 1..kMaxEigenOrder, k outside 1..n, or a span too short
    NoMemory,        // the workspace could not be had
    LapackFailed,    // a routine reported a non-zero status (no convergence, bad argument)
};

class DSPLibIF {
public:
    // Largest matrix order hermitianEigen takes.
    static constexpr int kMaxEigenOrder = 100;
    // Longest transform, 2^21 points.
    static constexpr int kMaxTransformLog2 = 21;

    virtual ~DSPLibIF() = default;

    // Transforms of a power-of-two length 1..2^21; any other length is refused (false, output
    // untouched). Input and output may be the same buffer.
    //  - Real forward: input holds the length real values; output holds length + 2 values, the
    //    length / 2 + 1 complex bins (re, im interleaved; bin 0 and length / 2 have im 0).
    //  - Real inverse: input holds length + 2 values in that layout; output gets the length
    //    real values, scaled by 1 / length so that forward then inverse gives the input back.
    //  - Complex: input and output hold length values; the inverse is scaled by 1 / length.
    // The length is input.size() for the real forward and the complex transforms, and
    // input.size() - 2 for the real inverse.
    virtual bool fftForwardRealDouble(std::span<const double> input, std::span<double> output) = 0;
    virtual bool fftForwardRealFloat(std::span<const float> input, std::span<float> output) = 0;
    virtual bool fftInverseRealDouble(std::span<const double> input, std::span<double> output) = 0;
    virtual bool fftInverseRealFloat(std::span<const float> input, std::span<float> output) = 0;
    virtual bool fftForwardComplexDouble(std::span<const ComplexDouble> input,
                                         std::span<ComplexDouble> output) = 0;
    virtual bool fftForwardComplexFloat(std::span<const ComplexFloat> input,
                                        std::span<ComplexFloat> output) = 0;
    virtual bool fftInverseComplexDouble(std::span<const ComplexDouble> input,
                                         std::span<ComplexDouble> output) = 0;
    virtual bool fftInverseComplexFloat(std::span<const ComplexFloat> input,
                                        std::span<ComplexFloat> output) = 0;

    // Vector operations over the shortest of the spans given.
    // out[i] = a[i] x b[i].
    virtual void complexMultiplyDouble(std::span<const ComplexDouble> a, std::span<const ComplexDouble> b,
                                       std::span<ComplexDouble> out) = 0;
    virtual void complexMultiplyFloat(std::span<const ComplexFloat> a, std::span<const ComplexFloat> b,
                                      std::span<ComplexFloat> out) = 0;
    // Each int16 to float32 (interleaved I/Q values stay interleaved).
    virtual void int16ToComplexFloat(std::span<const int16_t> input, std::span<float> output) = 0;
    // output[i] = scale x input[i] truncated toward zero, saturated to the int16 range
    // (a value that does not fit, or NaN, never becomes an arbitrary number).
    virtual void floatToInt16Scaled(std::span<const float> input, std::span<int16_t> output,
                                    float scale) = 0;
    // The largest |value|; 0 for no values.
    virtual float maxAbsFloat(std::span<const float> values) = 0;
    // max(largest value, -smallest value); 0 for no values.
    virtual int32_t peakAbsInt16(std::span<const int16_t> values) = 0;
    // output[i] = |input[i]|.
    virtual void magnitudeComplexFloat(std::span<const ComplexFloat> input, std::span<float> output) = 0;
    // output[j] = input[j x factor] for j < input.size() / factor; nothing for factor < 1.
    virtual void decimateInt16(std::span<const int16_t> input, std::span<int16_t> output, int factor) = 0;

    // The k largest eigenpairs of an n x n complex Hermitian matrix given by its upper
    // triangle: packed (n (n + 1) / 2 values, column j holding rows 0..j) or full (n x n values,
    // column-major, element (r, c) at c x n + r, r <= c read). The matrix is not changed.
    // On Ok: values holds the k eigenvalues in ascending order and vectors the k eigenvectors
    // (n values each, one after the other, in the same order). On any other status the
    // outputs hold nothing meaningful.
    virtual EigenStatus hermitianEigen(std::span<const ComplexFloat> matrix, int n, int k,
                                       std::span<ComplexFloat> vectors, std::span<float> values,
                                       bool packed) {
        return EigenStatus::NotComputed;
    }

    // Two operations of the interface that nothing in the engine uses and whose arguments
    // were never fixed: a Hermitian rank update with a projection, and a complex singular
    // value decomposition. They do nothing until an estimator needs them.
    virtual void covarianceProject() {}
    virtual void complexSvd() {}
};

}  // namespace qv::engine
