#pragma once
// DSPLibIF over LAPACK: the Hermitian eigen-decomposition through the standard routines
// (CHPTRD, SSTEBZ, SSTEIN and CUPMTR for a few eigenpairs of a packed matrix, CHPEVD for all
// of them; CHETRD, CUNMTR and CHEEVD for full storage), called through LAPACKE's _work
// functions on workspace this object keeps, so repeated calls of one order allocate nothing.
// Transforms are a radix-2 FFT of our own; the vector operations are plain loops.
//
// One object per thread: the workspace is not shared.

#include <cstdint>
#include <vector>

#include "engine/dsp/DSPLibIF.h"

namespace qv::engine {

class DSPLibLapack final : public DSPLibIF {
public:
    DSPLibLapack() = default;

    bool fftForwardRealDouble(std::span<const double> input, std::span<double> output) override;
    bool fftForwardRealFloat(std::span<const float> input, std::span<float> output) override;
    bool fftInverseRealDouble(std::span<const double> input, std::span<double> output) override;
    bool fftInverseRealFloat(std::span<const float> input, std::span<float> output) override;
    bool fftForwardComplexDouble(std::span<const ComplexDouble> input, std::span<ComplexDouble> output) override;
    bool fftForwardComplexFloat(std::span<const ComplexFloat> input, std::span<ComplexFloat> output) override;
    bool fftInverseComplexDouble(std::span<const ComplexDouble> input, std::span<ComplexDouble> output) override;
    bool fftInverseComplexFloat(std::span<const ComplexFloat> input, std::span<ComplexFloat> output) override;

    void complexMultiplyDouble(std::span<const ComplexDouble> a, std::span<const ComplexDouble> b,
                               std::span<ComplexDouble> out) override;
    void complexMultiplyFloat(std::span<const ComplexFloat> a, std::span<const ComplexFloat> b,
                              std::span<ComplexFloat> out) override;
    void int16ToComplexFloat(std::span<const int16_t> input, std::span<float> output) override;
    void floatToInt16Scaled(std::span<const float> input, std::span<int16_t> output, float scale) override;
    float maxAbsFloat(std::span<const float> values) override;
    int32_t peakAbsInt16(std::span<const int16_t> values) override;
    void magnitudeComplexFloat(std::span<const ComplexFloat> input, std::span<float> output) override;
    void decimateInt16(std::span<const int16_t> input, std::span<int16_t> output, int factor) override;

    EigenStatus hermitianEigen(std::span<const ComplexFloat> matrix, int n, int k,
                               std::span<ComplexFloat> vectors, std::span<float> values,
                               bool packed) override;

    // The LAPACK status of the routine that failed in the last hermitianEigen (0 when none).
    int lastLapackInfo() const { return lastInfo_; }
    // How many times a workspace was (re)allocated: stays put while calls keep one order.
    int64_t workspaceAllocations() const { return allocations_; }

private:
    bool reserveEigen(int n);
    bool reserveAllPairs(int n, bool packed);
    bool reserveFullReduction(int n);
    EigenStatus fewPairs(int n, int k, bool packed);
    EigenStatus allPairs(int n, bool packed);
    template <typename T>
    bool realForward(std::span<const T> input, std::span<T> output, std::vector<std::complex<T>>& scratch);
    template <typename T>
    bool realInverse(std::span<const T> input, std::span<T> output, std::vector<std::complex<T>>& scratch);

    // Eigen workspace for orders up to capacity_.
    int capacity_ = 0;
    std::vector<ComplexFloat> matrix_;     // the copy LAPACK overwrites (n x n)
    std::vector<float> d_, e_, w_;         // tridiagonal form, eigenvalues
    std::vector<ComplexFloat> tau_;        // reflector factors
    std::vector<float> rwork_;             // 5 n
    std::vector<int> iwork_;               // 3 n
    std::vector<int> iblock_, isplit_, ifail_;
    std::vector<float> realVectors_;       // n x n
    std::vector<ComplexFloat> vectors_;    // n x n
    std::vector<ComplexFloat> cwork_;      // n (CUPMTR)
    std::vector<int> order_;               // the k pairs sorted by eigenvalue

    // Workspace of the all-pairs drivers and of the full-storage reduction, sized by a query
    // for the order (and storage) they were last used with.
    int allOrder_ = 0;
    bool allPacked_ = false;
    std::vector<ComplexFloat> allWork_;
    std::vector<float> allRwork_;
    std::vector<int> allIwork_;
    int fullOrder_ = 0;
    std::vector<ComplexFloat> fullWork_;

    std::vector<ComplexFloat> scratchFloat_;
    std::vector<ComplexDouble> scratchDouble_;

    int lastInfo_ = 0;
    int64_t allocations_ = 0;
};

}  // namespace qv::engine
