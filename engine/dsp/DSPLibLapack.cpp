/*
 * Computes the engine's transforms through fftInPlace, its vector operations with plain loops and
 * its Hermitian eigenpairs with LAPACK. hermitianEigen checks its input and copies it into
 * matrix_; fewPairs then solves for part of the pairs when k is below n, and allPairs for the full
 * set when k equals n. Both leave the values in w_ and the vectors in vectors_, from which
 * hermitianEigen sorts them into the caller's spans. The real transforms and the eigen solver keep
 * their workspaces in members between calls, so such calls on one object must not overlap.
 */
#include "engine/dsp/DSPLibLapack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/dsp/Fft.h"

#include "engine/dsp/LapackeCpp.h"

namespace qv::engine {

namespace {

constexpr std::size_t kMaxTransformLength = std::size_t{1} << DSPLibIF::kMaxTransformLog2;

bool transformLength(std::size_t n) { return isPowerOfTwo(n) && n <= kMaxTransformLength; }

// The transform runs in place on output, so the input is copied there first unless both are the
// same buffer. The length comes from input; a longer output keeps its tail untouched.
template <typename T>
bool complexTransform(std::span<const std::complex<T>> input, std::span<std::complex<T>> output,
                      bool inverse) {
    const std::size_t n = input.size();
    if (!transformLength(n) || output.size() < n) {
        return false;
    }
    if (output.data() != input.data()) {
        std::copy(input.begin(), input.end(), output.begin());
    }
    fftInPlace(output.first(n), inverse);
    return true;
}

// Counts the upper triangle with its diagonal: n = 4 gives 4 x 5 / 2 = 10 values instead of 16.
std::size_t packedSize(int n) { return static_cast<std::size_t>(n) * static_cast<std::size_t>(n + 1) / 2; }

bool allFinite(std::span<const ComplexFloat> values) {
    return std::all_of(values.begin(), values.end(), [](ComplexFloat v) {
        return std::isfinite(v.real()) && std::isfinite(v.imag());
    });
}

// LAPACK's workspace queries return sizes as floating values; rounding keeps a size that is
// a hair below an integer from losing one element.
int querySize(float value) { return std::max(1, static_cast<int>(value + 0.49f)); }

// Only grows, so after a long transform the buffer can be longer than the next one needs; callers
// therefore transform just its first n values.
template <typename V>
void resizeTo(V& v, std::size_t size) {
    if (v.size() < size) {
        v.resize(size);
    }
}

}  // namespace

// --- transforms -----------------------------------------------------------------------

template <typename T>
bool DSPLibLapack::realForward(std::span<const T> input, std::span<T> output,
                               std::vector<std::complex<T>>& scratch) {
    const std::size_t n = input.size();
    // The output needs two values more than the input: n = 8 gives bins 0..4, which is five pairs
    // or 10 values.
    if (!transformLength(n) || output.size() < n + 2) {
        return false;
    }
    try {
        resizeTo(scratch, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The whole input moves to scratch before any output is written, which is what lets both spans
    // share one buffer.
    for (std::size_t i = 0; i < n; ++i) {
        scratch[i] = std::complex<T>(input[i], T(0));
    }
    fftInPlace(std::span<std::complex<T>>(scratch).first(n), false);
    for (std::size_t b = 0; b <= n / 2; ++b) {
        output[2 * b] = scratch[b].real();
        output[2 * b + 1] = scratch[b].imag();
    }
    return true;
}

template <typename T>
bool DSPLibLapack::realInverse(std::span<const T> input, std::span<T> output,
                               std::vector<std::complex<T>>& scratch) {
    // Fewer than 3 values cannot hold even one point in this layout, and below 2 the unsigned
    // subtraction that follows would wrap.
    if (input.size() < 3) {
        return false;
    }
    const std::size_t n = input.size() - 2;
    if (!transformLength(n) || output.size() < n) {
        return false;
    }
    try {
        resizeTo(scratch, n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t b = 0; b <= n / 2; ++b) {
        scratch[b] = std::complex<T>(input[2 * b], input[2 * b + 1]);
    }
    // Rebuilds the upper half that the layout leaves out, as conjugate mirrors of the lower bins:
    // for n = 8, bins 5, 6 and 7 come from 3, 2 and 1. Without this symmetry the inverse would not
    // be real, and keeping only the real parts would lose signal.
    for (std::size_t b = n / 2 + 1; b < n; ++b) {
        scratch[b] = std::conj(scratch[n - b]);
    }
    if (n == 1) {
        scratch[0] = std::complex<T>(input[0], T(0));
    }
    fftInPlace(std::span<std::complex<T>>(scratch).first(n), true);
    for (std::size_t i = 0; i < n; ++i) {
        output[i] = scratch[i].real();
    }
    return true;
}

bool DSPLibLapack::fftForwardRealDouble(std::span<const double> input, std::span<double> output) {
    return realForward(input, output, scratchDouble_);
}
bool DSPLibLapack::fftForwardRealFloat(std::span<const float> input, std::span<float> output) {
    return realForward(input, output, scratchFloat_);
}
bool DSPLibLapack::fftInverseRealDouble(std::span<const double> input, std::span<double> output) {
    return realInverse(input, output, scratchDouble_);
}
bool DSPLibLapack::fftInverseRealFloat(std::span<const float> input, std::span<float> output) {
    return realInverse(input, output, scratchFloat_);
}
bool DSPLibLapack::fftForwardComplexDouble(std::span<const ComplexDouble> input,
                                           std::span<ComplexDouble> output) {
    return complexTransform(input, output, false);
}
bool DSPLibLapack::fftForwardComplexFloat(std::span<const ComplexFloat> input,
                                          std::span<ComplexFloat> output) {
    return complexTransform(input, output, false);
}
bool DSPLibLapack::fftInverseComplexDouble(std::span<const ComplexDouble> input,
                                           std::span<ComplexDouble> output) {
    return complexTransform(input, output, true);
}
bool DSPLibLapack::fftInverseComplexFloat(std::span<const ComplexFloat> input,
                                          std::span<ComplexFloat> output) {
    return complexTransform(input, output, true);
}

// --- vector operations ------------------------------------------------------------------

void DSPLibLapack::complexMultiplyDouble(std::span<const ComplexDouble> a, std::span<const ComplexDouble> b,
                                         std::span<ComplexDouble> out) {
    const std::size_t n = std::min({a.size(), b.size(), out.size()});
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = a[i] * b[i];
    }
}

void DSPLibLapack::complexMultiplyFloat(std::span<const ComplexFloat> a, std::span<const ComplexFloat> b,
                                        std::span<ComplexFloat> out) {
    const std::size_t n = std::min({a.size(), b.size(), out.size()});
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = a[i] * b[i];
    }
}

void DSPLibLapack::int16ToComplexFloat(std::span<const int16_t> input, std::span<float> output) {
    const std::size_t n = std::min(input.size(), output.size());
    for (std::size_t i = 0; i < n; ++i) {
        output[i] = static_cast<float>(input[i]);
    }
}

void DSPLibLapack::floatToInt16Scaled(std::span<const float> input, std::span<int16_t> output, float scale) {
    const std::size_t n = std::min(input.size(), output.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The product is formed in double so that it cannot overflow a float before the clamp.
        // With scale 2, -1.7 gives -3 and 20000 saturates to 32767. NaN is picked out because
        // clamp would let it through, and converting it to an integer is undefined.
        const double v = std::trunc(static_cast<double>(scale) * input[i]);
        output[i] = std::isnan(v) ? int16_t{0}
                                  : static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
}

float DSPLibLapack::maxAbsFloat(std::span<const float> values) {
    float best = 0.0f;
    for (const float v : values) {
        // A NaN value is passed over: std::max keeps its first argument when the comparison is
        // false.
        best = std::max(best, std::fabs(v));
    }
    return best;
}

int32_t DSPLibLapack::peakAbsInt16(std::span<const int16_t> values) {
    if (values.empty()) {
        return 0;
    }
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    // The negation is done in 32 bits because -32768 has no positive int16 counterpart; here it
    // yields 32768.
    return std::max<int32_t>(*hi, -static_cast<int32_t>(*lo));
}

void DSPLibLapack::magnitudeComplexFloat(std::span<const ComplexFloat> input, std::span<float> output) {
    const std::size_t n = std::min(input.size(), output.size());
    for (std::size_t i = 0; i < n; ++i) {
        output[i] = std::sqrt(input[i].real() * input[i].real() + input[i].imag() * input[i].imag());
    }
}

void DSPLibLapack::decimateInt16(std::span<const int16_t> input, std::span<int16_t> output, int factor) {
    if (factor < 1) {
        return;
    }
    const std::size_t step = static_cast<std::size_t>(factor);
    // Only whole steps count: 10 samples with factor 3 give indices 0, 3 and 6, and index 9 is
    // left out.
    const std::size_t n = std::min(input.size() / step, output.size());
    for (std::size_t j = 0; j < n; ++j) {
        output[j] = input[j * step];
    }
}

// --- Hermitian eigen-decomposition --------------------------------------------------------

bool DSPLibLapack::reserveEigen(int n) {
    // Buffers made for a larger order also serve smaller ones, since LAPACK is given n as the
    // leading dimension and uses just the front of each.
    if (n <= capacity_) {
        return true;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    try {
        matrix_.assign(un * un, {});
        d_.assign(un, 0.0f);
        e_.assign(un, 0.0f);
        w_.assign(un, 0.0f);
        tau_.assign(un, {});
        // SSTEBZ needs 4n reals and SSTEIN 5n, so one buffer serves both in turn; the 3n integers
        // below likewise cover SSTEBZ, while SSTEIN needs n.
        rwork_.assign(5 * un, 0.0f);
        iwork_.assign(3 * un, 0);
        iblock_.assign(un, 0);
        isplit_.assign(un, 0);
        ifail_.assign(un, 0);
        realVectors_.assign(un * un, 0.0f);
        vectors_.assign(un * un, {});
        cwork_.assign(un, {});
        order_.assign(un, 0);
    } catch (const std::bad_alloc&) {
        // Some buffers may have grown and others not, so a capacity of 0 makes the next call size
        // them all again.
        capacity_ = 0;
        return false;
    }
    // A larger order invalidates the sizes queried for the drivers.
    allOrder_ = 0;
    fullOrder_ = 0;
    capacity_ = n;
    ++allocations_;
    return true;
}

bool DSPLibLapack::reserveAllPairs(int n, bool packed) {
    if (allOrder_ == n && allPacked_ == packed) {
        return true;
    }
    ComplexFloat workSize{};
    float rworkSize = 0.0f;
    int iworkSize = 0;
    int info = 0;
    // Workspace lengths of -1 make the drivers only report the sizes they want, so the matrix
    // already loaded into matrix_ stays intact for the real call.
    if (packed) {
        info = LAPACKE_chpevd_work(LAPACK_COL_MAJOR, 'V', 'U', n, matrix_.data(), w_.data(),
                                   vectors_.data(), n, &workSize, -1, &rworkSize, -1, &iworkSize, -1);
    } else {
        info = LAPACKE_cheevd_work(LAPACK_COL_MAJOR, 'V', 'U', n, matrix_.data(), n, w_.data(), &workSize,
                                   -1, &rworkSize, -1, &iworkSize, -1);
    }
    if (info != 0) {
        lastInfo_ = info;
        return false;
    }
    try {
        allWork_.assign(static_cast<std::size_t>(querySize(workSize.real())), {});
        allRwork_.assign(static_cast<std::size_t>(querySize(rworkSize)), 0.0f);
        allIwork_.assign(static_cast<std::size_t>(std::max(1, iworkSize)), 0);
    } catch (const std::bad_alloc&) {
        // No valid order is 0, so the next call cannot mistake half-sized buffers for ready ones.
        allOrder_ = 0;
        return false;
    }
    allOrder_ = n;
    allPacked_ = packed;
    ++allocations_;
    return true;
}

bool DSPLibLapack::reserveFullReduction(int n) {
    if (fullOrder_ == n) {
        return true;
    }
    ComplexFloat trdSize{};
    ComplexFloat mtrSize{};
    int info = LAPACKE_chetrd_work(LAPACK_COL_MAJOR, 'U', n, matrix_.data(), n, d_.data(), e_.data(),
                                   tau_.data(), &trdSize, -1);
    // The query asks for n columns although fewPairs passes only k, so the size is enough for
    // every k at this order. One buffer, as large as the greater of the two needs, then serves
    // both routines.
    if (info == 0) {
        info = LAPACKE_cunmtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, n, matrix_.data(), n, tau_.data(),
                                   vectors_.data(), n, &mtrSize, -1);
    }
    if (info != 0) {
        lastInfo_ = info;
        return false;
    }
    try {
        fullWork_.assign(static_cast<std::size_t>(std::max(querySize(trdSize.real()), querySize(mtrSize.real()))),
                         {});
    } catch (const std::bad_alloc&) {
        fullOrder_ = 0;
        return false;
    }
    fullOrder_ = n;
    ++allocations_;
    return true;
}

// Works in four steps: the matrix is reduced to a real tridiagonal form in d_ and e_, bisection
// finds its k largest eigenvalues, inverse iteration finds their vectors, and the reduction is
// applied back to turn these into vectors of the original matrix. The first step leaves its
// reflectors in matrix_ and tau_, so neither may be touched until the last one has read them.
EigenStatus DSPLibLapack::fewPairs(int n, int k, bool packed) {
    int info = 0;
    if (packed) {
        info = LAPACKE_chptrd_work(LAPACK_COL_MAJOR, 'U', n, matrix_.data(), d_.data(), e_.data(), tau_.data());
    } else {
        if (!reserveFullReduction(n)) {
            // hermitianEigen clears lastInfo_ at its start, so a non-zero value here means the
            // size query failed, and 0 means memory ran out.
            return lastInfo_ != 0 ? EigenStatus::LapackFailed : EigenStatus::NoMemory;
        }
        info = LAPACKE_chetrd_work(LAPACK_COL_MAJOR, 'U', n, matrix_.data(), n, d_.data(), e_.data(),
                                   tau_.data(), fullWork_.data(), static_cast<int>(fullWork_.size()));
    }
    if (info != 0) {
        lastInfo_ = info;
        return EigenStatus::LapackFailed;
    }
    // The k largest eigenvalues of the tridiagonal form, grouped by split block: SSTEIN
    // needs them in that order, so the ascending sort waits until the vectors are back.
    int found = 0;
    int blocks = 0;
    // The index range counts from 1 in ascending order: n = 8 and k = 3 ask for 6..8. In index
    // mode the two zero bounds are ignored, and the zero tolerance leaves the choice to LAPACK.
    info = LAPACKE_sstebz_work('I', 'B', n, 0.0f, 0.0f, n - k + 1, n, 0.0f, d_.data(), e_.data(), &found,
                               &blocks, w_.data(), iblock_.data(), isplit_.data(), rwork_.data(),
                               iwork_.data());
    // A wrong count may come without an error code; -1 is recorded then, so that lastInfo_ still
    // shows a failure.
    if (info != 0 || found != k) {
        lastInfo_ = info != 0 ? info : -1;
        return EigenStatus::LapackFailed;
    }
    info = LAPACKE_sstein_work(LAPACK_COL_MAJOR, n, d_.data(), e_.data(), k, w_.data(), iblock_.data(),
                               isplit_.data(), realVectors_.data(), n, rwork_.data(), iwork_.data(),
                               ifail_.data());
    if (info != 0) {
        lastInfo_ = info;
        return EigenStatus::LapackFailed;
    }
    // SSTEIN returns real vectors for the tridiagonal form, while the back transformation works on
    // complex ones.
    const std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(k);
    for (std::size_t i = 0; i < count; ++i) {
        vectors_[i] = ComplexFloat(realVectors_[i], 0.0f);
    }
    if (packed) {
        info = LAPACKE_cupmtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, k, matrix_.data(), tau_.data(),
                                   vectors_.data(), n, cwork_.data());
    } else {
        info = LAPACKE_cunmtr_work(LAPACK_COL_MAJOR, 'L', 'U', 'N', n, k, matrix_.data(), n, tau_.data(),
                                   vectors_.data(), n, fullWork_.data(), static_cast<int>(fullWork_.size()));
    }
    if (info != 0) {
        lastInfo_ = info;
        return EigenStatus::LapackFailed;
    }
    return EigenStatus::Ok;
}

// With every pair wanted, the divide-and-conquer drivers solve the whole matrix in one call and
// return the eigenvalues already ascending.
EigenStatus DSPLibLapack::allPairs(int n, bool packed) {
    if (!reserveAllPairs(n, packed)) {
        return lastInfo_ != 0 ? EigenStatus::LapackFailed : EigenStatus::NoMemory;
    }
    int info = 0;
    if (packed) {
        info = LAPACKE_chpevd_work(LAPACK_COL_MAJOR, 'V', 'U', n, matrix_.data(), w_.data(), vectors_.data(), n,
                                   allWork_.data(), static_cast<int>(allWork_.size()), allRwork_.data(),
                                   static_cast<int>(allRwork_.size()), allIwork_.data(),
                                   static_cast<int>(allIwork_.size()));
    } else {
        // The vectors overwrite the matrix copy.
        info = LAPACKE_cheevd_work(LAPACK_COL_MAJOR, 'V', 'U', n, matrix_.data(), n, w_.data(), allWork_.data(),
                                   static_cast<int>(allWork_.size()), allRwork_.data(),
                                   static_cast<int>(allRwork_.size()), allIwork_.data(),
                                   static_cast<int>(allIwork_.size()));
        // The copy makes both branches leave their vectors in vectors_, where hermitianEigen reads
        // them. After a failure the status keeps its contents from being used.
        std::copy_n(matrix_.begin(), static_cast<std::size_t>(n) * static_cast<std::size_t>(n), vectors_.begin());
    }
    if (info != 0) {
        lastInfo_ = info;
        return EigenStatus::LapackFailed;
    }
    return EigenStatus::Ok;
}

EigenStatus DSPLibLapack::hermitianEigen(std::span<const ComplexFloat> matrix, int n, int k,
                                         std::span<ComplexFloat> vectors, std::span<float> values, bool packed) {
    lastInfo_ = 0;
    if (n < 1 || n > kMaxEigenOrder || k < 1 || k > n) {
        return EigenStatus::BadArguments;
    }
    const std::size_t un = static_cast<std::size_t>(n);
    const std::size_t uk = static_cast<std::size_t>(k);
    const std::size_t inputSize = packed ? packedSize(n) : un * un;
    if (matrix.size() < inputSize || vectors.size() < un * uk || values.size() < uk) {
        return EigenStatus::BadArguments;
    }
    // A non-finite entry would send the bisection and the iterations nowhere useful.
    if (!allFinite(matrix.first(inputSize))) {
        return EigenStatus::BadArguments;
    }
    if (!reserveEigen(n)) {
        return EigenStatus::NoMemory;
    }
    // The LAPACK routines overwrite their input, so they work on this copy and the caller's matrix
    // stays as it was.
    std::copy_n(matrix.begin(), inputSize, matrix_.begin());

    const EigenStatus status = k < n ? fewPairs(n, k, packed) : allPairs(n, packed);
    if (status != EigenStatus::Ok) {
        return status;
    }
    // Ascending by eigenvalue: with a matrix whose tridiagonal form splits, SSTEBZ returns the
    // pairs block by block, and callers take the last pair as the principal one.
    for (std::size_t i = 0; i < uk; ++i) {
        order_[i] = static_cast<int>(i);
    }
    // Sorts indices rather than the pairs themselves, so each vector stays with its value: w_
    // holding 5, 9, 2 gives the order 2, 0, 1 and the output 2, 5, 9.
    std::stable_sort(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(uk),
                     [this](int a, int b) { return w_[static_cast<std::size_t>(a)] < w_[static_cast<std::size_t>(b)]; });
    for (std::size_t i = 0; i < uk; ++i) {
        const std::size_t from = static_cast<std::size_t>(order_[i]);
        values[i] = w_[from];
        std::copy_n(vectors_.begin() + static_cast<std::ptrdiff_t>(from * un), un,
                    vectors.begin() + static_cast<std::ptrdiff_t>(i * un));
    }
    return EigenStatus::Ok;
}

}  // namespace qv::engine
