// The eigen-decomposition of one bin's covariance (the two largest pairs of a packed
// Hermitian matrix of order 16, 14 or 12: 16 elements combined by 1, 3 or 5) beside LAPACK's
// expert driver CHPEVX doing the same work on the same matrix in the same run. Each prints
// its time per bin ("us/bin"); the wrapper's run also prints the driver's time and their
// ratio ("vs expert driver x", above 1 when the wrapper is faster).

#include <benchmark/benchmark.h>

#include <chrono>
#include <complex>
#include <map>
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

std::map<int, double>& driverMicroseconds() {
    static std::map<int, double> times;
    return times;
}

double perBinUs(Clock::duration elapsed, benchmark::State& state) {
    return std::chrono::duration<double, std::micro>(elapsed).count() / static_cast<double>(state.iterations());
}

void BM_ExpertDriverChpevx(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<ComplexFloat> matrix = packedCovariance(n);
    std::vector<ComplexFloat> copy(matrix.size()), vectors(static_cast<size_t>(n * 2));
    std::vector<float> values(static_cast<size_t>(n));
    std::vector<int> ifail(static_cast<size_t>(n));
    const auto start = Clock::now();
    for (auto _ : state) {
        copy = matrix;  // the driver overwrites its input
        int found = 0;
        LAPACKE_chpevx(LAPACK_COL_MAJOR, 'V', 'I', 'U', n, copy.data(), 0.0f, 0.0f, n - 1, n, 0.0f, &found,
                       values.data(), vectors.data(), n, ifail.data());
        benchmark::DoNotOptimize(values.data());
    }
    const double us = perBinUs(Clock::now() - start, state);
    driverMicroseconds()[n] = us;
    state.counters["us/bin"] = us;
}

void BM_HermitianEigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<ComplexFloat> matrix = packedCovariance(n);
    std::vector<ComplexFloat> vectors(static_cast<size_t>(n * 2));
    std::vector<float> values(2);
    qv::engine::DSPLibLapack dsp;
    if (dsp.hermitianEigen(matrix, n, 2, vectors, values, true) != qv::engine::EigenStatus::Ok) {
        state.SkipWithError("the decomposition failed");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(dsp.hermitianEigen(matrix, n, 2, vectors, values, true));
    }
    const double us = perBinUs(Clock::now() - start, state);
    state.counters["us/bin"] = us;
    if (const auto it = driverMicroseconds().find(n); it != driverMicroseconds().end()) {
        state.counters["expert driver us/bin"] = it->second;
        state.counters["vs expert driver x"] = it->second / us;
    }
}

// The driver first, so that the wrapper's run can print the ratio.
BENCHMARK(BM_ExpertDriverChpevx)->Arg(16)->Arg(14)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HermitianEigen)->Arg(16)->Arg(14)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
