// The binning kernel: one ping pair of 2 x 2000 soundings binned by angle and by distance,
// beside a memset of the two 3.6 MB tables a call of the kernel as first written cleared every
// time, in the same run; "ratio to table memset" is the memset's time over the call's. An
// allocation counter (global operator new) shows what a call allocates: "allocations per call"
// must read 0. Run the release build:
//   build/release/bench/bathymetry_binning_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "bathymetry/binning/BathyBinning.h"
#include "common/engineresults/BathymetryMessage.h"
#include "core/app/COkarn2App.h"
#include "core/settings/BathyBinningSettings.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// The replaced pair below allocates with malloc and frees with free; GCC cannot see that they
// belong together.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qv {
namespace {

constexpr size_t kTableBytes = 3'600'000;

// A flat seabed at 20 m seen from both sides: 2000 soundings a side out to 75 degrees.
std::vector<uint8_t> sideBody(uint8_t side) {
    BathymetryHead h;
    h.degreesPerAngleUnit = 0.005f;
    h.secondsPerSampleIndex = 2e-6f;
    h.timeOffsetNs = 10000;
    std::vector<BathymetrySounding> s;
    for (int i = 0; i < 2000; ++i) {
        const double theta = 75.0 * i / 2000;
        const double r = 20 / std::cos(theta * 3.14159265358979 / 180);
        s.push_back({static_cast<uint16_t>((2 * r / 1500 * 1e9 - 10000) / 2000), static_cast<int16_t>(theta / 0.005),
                     static_cast<uint8_t>(40 + i % 50), 5, 0, 3});
    }
    SonarMessagePtr m = makeBathymetryMessage(h, s, SubsystemElements0, side);
    return {m->body().begin(), m->body().end()};
}

template <class Call>
void binPairs(benchmark::State& state, Call call, const char* label) {
    COkarn2App app;
    BathyBinningSettings settings(app);
    settings.angleBinSize = 0.5f;
    settings.distanceBinSize = 0.25f;
    BathyBinning binning(settings);
    const std::vector<uint8_t> port = sideBody(0), starboard = sideBody(1);
    std::vector<uint8_t> outPort(kBinnedBodySize), outStarboard(kBinnedBodySize);
    std::vector<uint8_t> tables(2 * kTableBytes);
    double binSeconds = 0, memsetSeconds = 0;
    uint64_t callAllocations = 0;
    for (auto _ : state) {
        const uint64_t before = allocations.load();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(call(binning, port, starboard, outPort, outStarboard));
        binSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        callAllocations += allocations.load() - before;
        t0 = std::chrono::steady_clock::now();
        std::memset(tables.data(), static_cast<int>(state.iterations() & 0xff), tables.size());
        benchmark::ClobberMemory();
        memsetSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["us per pair"] = binSeconds / n * 1e6;
    state.counters["us per table memset"] = memsetSeconds / n * 1e6;
    state.counters["ratio to table memset"] = memsetSeconds / binSeconds;
    state.counters["allocations per call"] = static_cast<double>(callAllocations) / n;
    state.SetLabel(label);
}

void BM_BinByAngle(benchmark::State& state) {
    binPairs(state,
             [](BathyBinning& b, const auto& p, const auto& s, auto& op, auto& os) { return b.binByAngle(p, s, op, os); },
             "2 x 2000 soundings by angle");
}
BENCHMARK(BM_BinByAngle)->Unit(benchmark::kMicrosecond);

void BM_BinByDistance(benchmark::State& state) {
    binPairs(state,
             [](BathyBinning& b, const auto& p, const auto& s, auto& op, auto& os) {
                 return b.binByDistance(p, s, op, os, 1500.0f, 0.0f);
             },
             "2 x 2000 soundings by distance");
}
BENCHMARK(BM_BinByDistance)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
