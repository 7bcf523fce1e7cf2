// The eigen-decomposition of one bin's covariance (the two largest pairs of a packed
// Hermitian matrix of order 16, 14 or 12: 16 elements combined by 1, 3 or 5) beside LAPACK's
// expert driver CHPEVX doing the same work on the same matrix in the same run, the two in
// alternating blocks. Prints the wrapper's time per bin ("us/bin"), the driver's ("expert
// driver us/bin") and the median over all blocks of their ratio ("median ratio to expert
// driver", above 1 when the wrapper is faster).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <random>
#include <vector>

#include "engine/dsp/DSPLibLapack.h"
#include "engine/dsp/LapackeCpp.h"

namespace {

using qv::engine::ComplexFloat;
using Clock = std::chrono::steady_clock;

// A packed covariance of `order` snapshots rows over 12 samples, as a bin forms it.
std::vector<ComplexFloat> packedCovariance(int order) {
    std::mt19937 rng(static_cast<unsigned>(order));
    std::normal_distribution<float> g(0.0f, 1.0f);
    const int m = 12;
    std::vector<ComplexFloat> x(static_cast<size_t>(order * m));
    for (int r = 0; r < order; ++r) {
        for (int j = 0; j < m; ++j) {
            // A plane wave plus noise.
            x[static_cast<size_t>(r * m + j)] = std::polar(100.0f, 0.7f * float(r) + 0.3f * float(j)) +
                                                ComplexFloat(10.0f * g(rng), 10.0f * g(rng));
        }
    }
    std::vector<ComplexFloat> packed;
    for (int q = 0; q < order; ++q) {
        for (int r = 0; r <= q; ++r) {
            ComplexFloat s{};
            for (int j = 0; j < m; ++j) {
                s += x[static_cast<size_t>(r * m + j)] * std::conj(x[static_cast<size_t>(q * m + j)]);
            }
            packed.push_back(r == q ? ComplexFloat(s.real() / m, 0.0f) : s / float(m));
        }
    }
    return packed;
}

constexpr int kBinsPerBlock = 500;

// The decomposition of the same matrix by the expert driver and by the wrapper, a block of bins
// each in turn, so that both see the same moments of a shared machine. Each iteration is one
// pair of blocks and one ratio; the figure is the median of all of them.
void BM_HermitianEigenBesideExpertDriver(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<ComplexFloat> matrix = packedCovariance(n);
    std::vector<ComplexFloat> copy(matrix.size()), driverVectors(static_cast<size_t>(n * 2));
    std::vector<float> driverValues(static_cast<size_t>(n));
    std::vector<int> ifail(static_cast<size_t>(n));
    std::vector<ComplexFloat> vectors(static_cast<size_t>(n * 2));
    std::vector<float> values(2);
    qv::engine::DSPLibLapack dsp;
    if (dsp.hermitianEigen(matrix, n, 2, vectors, values, true) != qv::engine::EigenStatus::Ok) {
        state.SkipWithError("the decomposition failed");
        return;
    }
    std::vector<double> ratios;
    double driverSeconds = 0, wrapperSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBinsPerBlock; ++i) {
            copy = matrix;  // the driver overwrites its input
            int found = 0;
            LAPACKE_chpevx(LAPACK_COL_MAJOR, 'V', 'I', 'U', n, copy.data(), 0.0f, 0.0f, n - 1, n, 0.0f, &found,
                           driverValues.data(), driverVectors.data(), n, ifail.data());
            benchmark::DoNotOptimize(driverValues.data());
        }
        const double driver = std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        for (int i = 0; i < kBinsPerBlock; ++i) {
            benchmark::DoNotOptimize(dsp.hermitianEigen(matrix, n, 2, vectors, values, true));
        }
        const double wrapper = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(wrapper);
        driverSeconds += driver;
        wrapperSeconds += wrapper;
        ratios.push_back(driver / wrapper);
    }
    std::sort(ratios.begin(), ratios.end());
    const double bins = static_cast<double>(state.iterations()) * kBinsPerBlock;
    state.counters["us/bin"] = wrapperSeconds / bins * 1e6;
    state.counters["expert driver us/bin"] = driverSeconds / bins * 1e6;
    state.counters["median ratio to expert driver"] = ratios[ratios.size() / 2];
    state.counters["blocks"] = static_cast<double>(ratios.size());
}

BENCHMARK(BM_HermitianEigenBesideExpertDriver)->Arg(16)->Arg(14)->Arg(12)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
