// Cost of the per-ping display kernels against the real-time budget: 30 side-scan pings a
// second, each of two 16,384-sample sides. Every benchmark prints its cost per sample
// ("ns/sample") beside the budget per sample ("budget ns/sample") and their ratio
// ("margin x"); the ping-pair benchmark prints the same per ping.

#include "display/kernels/BottomTracker.h"
#include "display/kernels/FirstReturnDetector.h"
#include "display/kernels/VideoCompression.h"
#include "tests/display/kernels/SyntheticSideScan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace {

using qv::display::BottomTracker;
using qv::display::BottomTrackPing;
using qv::display::FirstReturnDetector;
using Clock = std::chrono::steady_clock;

constexpr double kPingsPerSecond = 30.0;
constexpr int64_t kSideSamples = 16384;
constexpr double kBudgetNsPerPing = 1e9 / kPingsPerSecond;
constexpr double kBudgetNsPerSample = kBudgetNsPerPing / (2.0 * kSideSamples);

constexpr float kSoundSpeed = 1500.0f;
// 16,384 samples over 150 m of slant range: 0.0092 m a sample, 111 samples to the metre.
constexpr float kSampleRate = 81920.0f;
constexpr float kAltitude = 20.0f;

std::vector<float> sideTrace(size_t count, uint32_t seed) {
    return qv::display::testing::syntheticSideTrace(count, kSampleRate, kSoundSpeed, kAltitude, seed);
}

std::vector<float> rangeWeighted(std::vector<float> v) {
    return qv::display::testing::rangeWeighted(std::move(v), kSampleRate, kSoundSpeed);
}

void reportPerSample(benchmark::State& state, double samplesPerIteration, Clock::duration elapsed) {
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    const double perSample = ns / (static_cast<double>(state.iterations()) * samplesPerIteration);
    state.counters["ns/sample"] = perSample;
    state.counters["budget ns/sample"] = kBudgetNsPerSample;
    state.counters["margin x"] = kBudgetNsPerSample / perSample;
}

void BM_BottomTrackerDetect(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<float> trace = rangeWeighted(sideTrace(n, 1));
    BottomTracker tracker;
    if (!tracker.detect(trace, kSampleRate, kSoundSpeed, 0.0f)) {
        state.SkipWithError("the synthetic bottom was not found");
        return;
    }
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(tracker.detect(trace, kSampleRate, kSoundSpeed, 0.0f));
    }
    reportPerSample(state, static_cast<double>(n), Clock::now() - start);
}
BENCHMARK(BM_BottomTrackerDetect)->Arg(kSideSamples)->Arg(500'000)->Unit(benchmark::kMicrosecond);

// The whole per-ping work of the tracker: range weighting, detection and filtering of both
// sides, and the fusion (the two copies of the traces are included).
void BM_BottomTrackerPingPair(benchmark::State& state) {
    const std::vector<float> port = sideTrace(kSideSamples, 2);
    const std::vector<float> starboard = sideTrace(kSideSamples, 3);
    std::vector<float> portWork;
    std::vector<float> starboardWork;
    BottomTracker tracker;
    BottomTrackPing ping;
    ping.subsystem = 20;
    ping.sampleRate = kSampleRate;
    ping.soundSpeed = kSoundSpeed;
    ping.speed = BottomTracker::kDefaultSpeed;
    ping.seconds = 1'700'000'000;
    int64_t pingMs = 0;
    int64_t fused = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        pingMs += 33;
        ping.seconds = static_cast<int32_t>(1'700'000'000 + pingMs / 1000);
        ping.milliseconds = static_cast<int32_t>(pingMs % 1000);
        portWork = port;
        starboardWork = starboard;
        const std::optional<float> altitude = tracker.trackPingPair(ping, portWork, starboardWork);
        fused += altitude ? 1 : 0;
        benchmark::DoNotOptimize(altitude);
    }
    const auto elapsed = Clock::now() - start;
    if (fused + 2 < static_cast<int64_t>(state.iterations())) {
        state.SkipWithError("the synthetic pings did not all give an altitude");
        return;
    }
    reportPerSample(state, 2.0 * kSideSamples, elapsed);
    const double msPerPing =
        std::chrono::duration<double, std::milli>(elapsed).count() / static_cast<double>(state.iterations());
    state.counters["ms/ping"] = msPerPing;
    state.counters["budget ms/ping"] = kBudgetNsPerPing / 1e6;
}
BENCHMARK(BM_BottomTrackerPingPair)->Unit(benchmark::kMicrosecond);

// Worst case of the first-return detector: no remembered window, the whole trace searched.
void BM_FirstReturnDetect(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    const std::vector<float> trace = sideTrace(n, 4);
    FirstReturnDetector detector;
    const auto start = Clock::now();
    for (auto _ : state) {
        detector.reset();
        benchmark::DoNotOptimize(detector.detect(trace, kSampleRate, kSoundSpeed, 0.0f, -6.0f));
    }
    reportPerSample(state, static_cast<double>(n), Clock::now() - start);
}
BENCHMARK(BM_FirstReturnDetect)->Arg(kSideSamples)->Arg(500'000)->Unit(benchmark::kMicrosecond);

// Compression of every 8-bit display value of both sides of a ping.
void BM_Compress(benchmark::State& state) {
    const auto& vc = qv::display::theVideoCompression();
    std::vector<int32_t> values(2 * kSideSamples);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> level(0, 255);
    for (auto& v : values) {
        v = level(rng);
    }
    const auto curve = static_cast<uint32_t>(state.range(0));
    std::vector<int32_t> out(values.size());
    const auto start = Clock::now();
    for (auto _ : state) {
        for (size_t i = 0; i < values.size(); ++i) {
            out[i] = vc.compress(values[i], curve, 8);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state, static_cast<double>(values.size()), Clock::now() - start);
}
BENCHMARK(BM_Compress)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
