// The eigen-decomposition against LAPACK's expert driver CHPEVX on the same matrices.

#include "engine/dsp/DSPLibLapack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/dsp/LapackeCpp.h"

namespace qv::engine {
namespace {

using Matrix = std::vector<ComplexFloat>;  // column-major n x n

// Column-major index: with n = 3, row 1 of column 2 is element 2 * 3 + 1 = 7.
ComplexFloat& at(Matrix& m, int n, int r, int c) { return m[static_cast<size_t>(c * n + r)]; }
ComplexFloat at(const Matrix& m, int n, int r, int c) { return m[static_cast<size_t>(c * n + r)]; }

// A covariance-like matrix X X^H / columns from complex Gaussian snapshots: Hermitian,
// positive definite, with distinct leading eigenvalues.
Matrix randomHermitian(int n, std::mt19937& rng) {
    std::normal_distribution<float> g(0.0f, 1.0f);
    // Twice as many snapshots as rows make a rank-deficient matrix practically impossible; fewer
    // than n would force zero eigenvalues.
    const int columns = 2 * n;
    std::vector<ComplexFloat> x(static_cast<size_t>(n * columns));
    for (auto& v : x) {
        v = {g(rng), g(rng)};
    }
    Matrix m(static_cast<size_t>(n * n));
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            ComplexFloat sum{};
            for (int j = 0; j < columns; ++j) {
                // The snapshots are stored row by row, unlike the matrix, so this multiplies row r
                // by the conjugate of row c.
                sum += x[static_cast<size_t>(r * columns + j)] * std::conj(x[static_cast<size_t>(c * columns + j)]);
            }
            at(m, n, r, c) = sum / static_cast<float>(columns);
        }
        // A Hermitian matrix has a real diagonal; this drops any rounding left in the imaginary
        // part.
        at(m, n, r, r) = {at(m, n, r, r).real(), 0.0f};
    }
    return m;
}

// Stores the upper triangle column by column, n(n + 1) / 2 values in all. For n = 3 the order is
// (0,0), (0,1), (1,1), (0,2), (1,2), (2,2), the layout LAPACK expects for 'U' packed storage.
Matrix packUpper(const Matrix& m, int n) {
    Matrix p;
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r <= c; ++r) {
            p.push_back(at(m, n, r, c));
        }
    }
    return p;
}

// The Frobenius norm, summed in double so that many small float terms are not lost. It sets the
// scale of the residual limit.
float norm2(const Matrix& m) {
    double s = 0;
    for (auto v : m) {
        s += std::norm(v);
    }
    return static_cast<float>(std::sqrt(s));
}

// Value i belongs to the n vector entries that start at i * n, and the values are in ascending
// order.
struct Pairs {
    std::vector<float> values;
    std::vector<ComplexFloat> vectors;
};

// Computes the k largest pairs with LAPACK. Range 'I' picks eigenvalues by their 1-based ascending
// index, so n - k + 1 to n are the largest: for n = 6 and k = 2, numbers 5 and 6.
Pairs referencePairs(const Matrix& m, int n, int k) {
    // A copy, because the driver overwrites the packed matrix it is given.
    Matrix ap = packUpper(m, n);
    Pairs ref;
    // The driver needs room for n values even when it returns k; the surplus is cut off after the
    // call.
    ref.values.resize(static_cast<size_t>(n));
    ref.vectors.resize(static_cast<size_t>(n * k));
    std::vector<int> ifail(static_cast<size_t>(n));
    int found = 0;
    // The two zeros after the matrix are interval bounds that range 'I' ignores; the later zero
    // asks for the default tolerance.
    const int info = LAPACKE_chpevx(LAPACK_COL_MAJOR, 'V', 'I', 'U', n, ap.data(), 0.0f, 0.0f, n - k + 1, n, 0.0f,
                                    &found, ref.values.data(), ref.vectors.data(), n, ifail.data());
    EXPECT_EQ(info, 0);
    EXPECT_EQ(found, k);
    ref.values.resize(static_cast<size_t>(k));
    return ref;
}

// Runs the decomposition under test on packed or full storage, and also checks its status and that
// the input is left as it was.
Pairs ourPairs(DSPLibLapack& dsp, const Matrix& m, int n, int k, bool packed) {
    const Matrix input = packed ? packUpper(m, n) : m;
    const Matrix before = input;
    Pairs out;
    // NaN fails every comparison, so a value that is never written cannot pass as a result.
    out.values.assign(static_cast<size_t>(k), std::numeric_limits<float>::quiet_NaN());
    out.vectors.assign(static_cast<size_t>(n * k), {});
    EXPECT_EQ(dsp.hermitianEigen(input, n, k, out.vectors, out.values, packed), EigenStatus::Ok);
    EXPECT_EQ(input, before) << "the input matrix must not change";
    return out;
}

// Eigenvalues within 1e-4 relative, eigenvectors equal up to a unit phase, residual
// ||Rv - λv|| below 1e-4 ||R||, pairs ascending.
void expectSamePairs(const Pairs& ours, const Pairs& ref, const Matrix& m, int n, int k) {
    const float mNorm = norm2(m);
    for (int i = 0; i < k; ++i) {
        const float lambda = ours.values[static_cast<size_t>(i)];
        const float expected = ref.values[static_cast<size_t>(i)];
        // The limit is relative to the expected value, about 1e-3 for an eigenvalue of 10. The
        // floor, tied to the matrix norm, keeps it from shrinking to nothing for eigenvalues near
        // zero.
        EXPECT_NEAR(lambda, expected, 1e-4f * std::max(std::fabs(expected), 1e-6f * mNorm)) << "pair " << i;
        if (i > 0) {
            EXPECT_LE(ours.values[static_cast<size_t>(i - 1)], lambda);
        }
        const ComplexFloat* v = &ours.vectors[static_cast<size_t>(i * n)];
        const ComplexFloat* w = &ref.vectors[static_cast<size_t>(i * n)];
        ComplexFloat inner{};
        for (int r = 0; r < n; ++r) {
            // The inner product of two unit vectors has modulus 1 when they differ only by a
            // phase.
            inner += std::conj(w[r]) * v[r];
        }
        // Stops on vectors that do not match, and keeps the division below away from zero.
        ASSERT_GT(std::abs(inner), 0.5f);
        // An eigenvector is fixed only up to a unit factor. If v = i * w, the inner product is i,
        // the phase is i, and the difference below is zero.
        const ComplexFloat phase = inner / std::abs(inner);
        double diff = 0;
        double residual = 0;
        for (int r = 0; r < n; ++r) {
            diff += std::norm(v[r] - phase * w[r]);
            ComplexFloat rv{};
            for (int c = 0; c < n; ++c) {
                rv += at(m, n, r, c) * v[c];
            }
            // The residual uses only the matrix and our own pair, so it does not depend on the
            // reference.
            residual += std::norm(rv - lambda * v[r]);
        }
        EXPECT_LT(std::sqrt(diff), 1e-3) << "pair " << i << " of order " << n;
        EXPECT_LT(std::sqrt(residual), 1e-4 * mNorm) << "pair " << i << " of order " << n;
    }
}

TEST(HermitianEigen, TwoLargestMatchTheExpertDriverForOrders2To16) {
    // A fixed seed gives the same matrices on each run with the same library, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    DSPLibLapack dsp;
    for (int n = 2; n <= 16; ++n) {
        for (int trial = 0; trial < 4; ++trial) {
            const Matrix m = randomHermitian(n, rng);
            expectSamePairs(ourPairs(dsp, m, n, 2, true), referencePairs(m, n, 2), m, n, 2);
        }
    }
}

// Two blocks whose tridiagonal form splits, the first block holding the largest eigenvalue:
// the bisection returns the pairs block by block (largest first), the result must still be
// ascending.
TEST(HermitianEigen, PairsOfASplitMatrixComeBackAscending) {
    const int n = 6;
    Matrix m(static_cast<size_t>(n * n));
    const float first[3] = {1.0f, 2.0f, 10.0f};
    const float second[3] = {3.0f, 4.0f, 5.0f};
    // Each block a rotated diagonal so that its reduction does some work.
    auto fillBlock = [&](int offset, const float* diag) {
        const ComplexFloat a(0.6f, 0.0f), b(0.0f, 0.8f);  // |a|² + |b|² = 1
        // U = [[a, -conj(b), 0], [b, conj(a), 0], [0, 0, 1]]; block = U diag U^H
        const ComplexFloat u[3][3] = {{a, -std::conj(b), 0}, {b, std::conj(a), 0}, {0, 0, 1}};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                ComplexFloat s{};
                for (int j = 0; j < 3; ++j) {
                    // U is unitary, so the block keeps the eigenvalues of diag. In the first
                    // block, entry (0,0) is 0.36 * 1 + 0.64 * 2 = 1.64 and entry (1,1) is 0.64 * 1
                    // + 0.36 * 2 = 1.36, with the same sum of 3.
                    s += u[r][j] * diag[j] * std::conj(u[c][j]);
                }
                at(m, n, offset + r, offset + c) = s;
            }
        }
    };
    // The entries outside the two blocks stay zero from the vector's initialisation, which is what
    // makes the matrix split.
    fillBlock(0, first);
    fillBlock(3, second);
    DSPLibLapack dsp;
    const Pairs ours = ourPairs(dsp, m, n, 2, true);
    // The two largest values come from different blocks, 10 from the first and 5 from the second,
    // so a block-by-block result would have them the wrong way round.
    EXPECT_NEAR(ours.values[0], 5.0f, 1e-4f);
    EXPECT_NEAR(ours.values[1], 10.0f, 1e-4f);
    expectSamePairs(ours, referencePairs(m, n, 2), m, n, 2);
}

TEST(HermitianEigen, AllPairsAndFullStorageAgreeWithThePackedPath) {
    std::mt19937 rng(11);
    DSPLibLapack dsp;
    for (int n : {1, 2, 5, 12, 16}) {
        const Matrix m = randomHermitian(n, rng);
        // Order 1 has just one pair, so k drops to 1 there.
        const int k = std::min(n, 2);
        const Pairs packedFew = ourPairs(dsp, m, n, k, true);
        const Pairs fullFew = ourPairs(dsp, m, n, k, false);
        // The packed result is the reference here; the pairs for k = n are compared with LAPACK
        // below.
        expectSamePairs(fullFew, packedFew, m, n, k);
        const Pairs packedAll = ourPairs(dsp, m, n, n, true);
        const Pairs fullAll = ourPairs(dsp, m, n, n, false);
        const Pairs refAll = referencePairs(m, n, n);
        expectSamePairs(packedAll, refAll, m, n, n);
        expectSamePairs(fullAll, refAll, m, n, n);
    }
}

TEST(HermitianEigen, RepeatedCallsOfOneOrderAllocateNothing) {
    std::mt19937 rng(3);
    DSPLibLapack dsp;
    const Matrix m = randomHermitian(14, rng);
    // The three calls warm up the workspace for few pairs, all pairs and full storage before the
    // allocation count is read.
    ourPairs(dsp, m, 14, 2, true);
    ourPairs(dsp, m, 14, 14, true);
    ourPairs(dsp, m, 14, 2, false);
    const int64_t after = dsp.workspaceAllocations();
    for (int i = 0; i < 5; ++i) {
        ourPairs(dsp, m, 14, 2, true);
    }
    ourPairs(dsp, randomHermitian(12, rng), 12, 2, true);  // a smaller order fits as well
    EXPECT_EQ(dsp.workspaceAllocations(), after);
}

TEST(HermitianEigen, RefusesWhatItCannotDecompose) {
    DSPLibLapack dsp;
    std::vector<ComplexFloat> matrix(200 * 200, ComplexFloat(1.0f, 0.0f));
    std::vector<ComplexFloat> vectors(200 * 200);
    std::vector<float> values(200);
    // Each case breaks one rule and satisfies the others. Order 4 with k = 2, for instance, needs
    // 10 packed matrix values, 4 * 2 = 8 vector values and 2 eigenvalues, and the last three cases
    // each take one away.
    struct Case {
        const char* what;
        int n, k;
        size_t matrixSize, vectorSize, valueSize;
    };
    const Case cases[] = {
        {"order 0", 0, 1, 10, 10, 10},
        {"order above 100", 101, 2, 101 * 102 / 2, 202, 2},
        {"k 0", 4, 0, 10, 8, 2},
        {"k above the order", 4, 5, 10, 20, 5},
        {"matrix span too short", 4, 2, 9, 8, 2},
        {"vector span too short", 4, 2, 10, 7, 2},
        {"value span too short", 4, 2, 10, 8, 1},
    };
    for (const Case& c : cases) {
        // The buffers are larger than any case needs; first() cuts each span to the size under
        // test.
        EXPECT_EQ(dsp.hermitianEigen(std::span(matrix).first(c.matrixSize), c.n, c.k,
                                     std::span(vectors).first(c.vectorSize), std::span(values).first(c.valueSize),
                                     true),
                  EigenStatus::BadArguments)
            << c.what;
    }
    std::vector<ComplexFloat> withNan(10, ComplexFloat(1.0f, 0.0f));
    // Element 4 of the packed order 4 matrix is entry (1,2), so the check has to look beyond the
    // diagonal.
    withNan[4] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    EXPECT_EQ(dsp.hermitianEigen(withNan, 4, 2, vectors, values, true), EigenStatus::BadArguments);
    // The real part is finite this time, so the imaginary part must be checked too.
    withNan[4] = {1.0f, std::numeric_limits<float>::infinity()};
    EXPECT_EQ(dsp.hermitianEigen(withNan, 4, 2, vectors, values, true), EigenStatus::BadArguments);
}

}  // namespace
}  // namespace qv::engine
