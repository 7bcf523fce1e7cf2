// The angle estimation's per-bin and per-ping costs against the sonar's rate: 30 pings a
// second, each of 16 + 16 elements of 3,334 I/Q samples (a 25 m range).
//  - covariance forming per bin ("us/bin"), beside the eigen-decomposition of the same bin
//    ("eigen us/bin") and the covariance's share of the two;
//  - FindAngles per ping ("ms/ping") beside the budget of one ping on one core
//    ("budget ms/ping" = 1000 / 30) and the cores the sonar's rate takes ("cores needed").

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/angles/AngleProcessor.h"
#include "engine/angles/Covariance.h"
#include "engine/core/ChannelRecords.h"
#include "engine/dsp/DSPLibLapack.h"
#include "tests/engine/angles/ScenePing.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv::engine::AngleProcessor;
using qv::engine::DSPLibLapack;

constexpr double kPingsPerSecond = 30.0;
constexpr int kSamples = 3334;

// The generator's flat seafloor 10 m down, 25 m of range at 100 kHz element sampling, with
// the altitude in the headers as worker 0 stamps it.
struct Ping {
    explicit Ping(const qv::standin::ElementPingGenerator& generator) : scene(generator, 1) {}
    qv::engine::test::ScenePing scene;
};

qv::standin::ElementSceneSettings benchScene() {
    qv::standin::ElementSceneSettings s;
    s.altitude = 10.0;
    s.samples = kSamples;
    s.sampleIntervalNs = 10'000;
    return s;
}

void BM_CovariancePerBin(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const int length = 12;
    std::vector<qv::engine::ComplexFloat> snapshots(static_cast<size_t>(order * length));
    for (size_t i = 0; i < snapshots.size(); ++i) {
        snapshots[i] = std::polar(1000.0f, 0.37f * static_cast<float>(i));
    }
    std::vector<qv::engine::ComplexFloat> packed(static_cast<size_t>(order * (order + 1) / 2));
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(qv::engine::formPackedCovariance(snapshots, order, length, 1.0 / 9.0 / length, packed));
        benchmark::ClobberMemory();
    }
    const double covarianceUs = std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                                static_cast<double>(state.iterations());
    DSPLibLapack dsp;
    std::vector<qv::engine::ComplexFloat> vectors(static_cast<size_t>(2 * order));
    std::vector<float> values(2);
    constexpr int kEigenRuns = 2000;
    const auto eigenStart = Clock::now();
    for (int i = 0; i < kEigenRuns; ++i) {
        benchmark::DoNotOptimize(dsp.hermitianEigen(packed, order, 2, vectors, values, true));
    }
    const double eigenUs = std::chrono::duration<double, std::micro>(Clock::now() - eigenStart).count() / kEigenRuns;
    state.counters["us/bin"] = covarianceUs;
    state.counters["eigen us/bin"] = eigenUs;
    state.counters["share of the bin %"] = 100.0 * covarianceUs / (covarianceUs + eigenUs);
}
BENCHMARK(BM_CovariancePerBin)->Arg(16)->Arg(14)->Arg(12)->Unit(benchmark::kMicrosecond);

void BM_FindAnglesPerPing(benchmark::State& state) {
    const qv::standin::ElementPingGenerator generator(benchScene());
    const Ping ping(generator);
    qv::ProcessingParameterBlock p = qv::engine::channelStateDefaults();
    p.Processing = static_cast<uint16_t>(state.range(0));
    p.SNRImprovementLevels = static_cast<int32_t>(state.range(1));
    p.PortArrayElements = 16;
    p.StbdArrayElements = 16;
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    const qv::engine::ElementPing element{p, ping.scene.slots[0], ping.scene.slots[1]};
    processor.findAngles(element);
    const auto soundings = processor.soundings(0).size() + processor.soundings(1).size();
    const auto start = Clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(processor.findAngles(element));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
                      static_cast<double>(state.iterations());
    state.counters["ms/ping"] = ms;
    state.counters["budget ms/ping"] = 1000.0 / kPingsPerSecond;
    state.counters["cores needed"] = ms * kPingsPerSecond / 1000.0;
    state.counters["soundings"] = static_cast<double>(soundings);
}
BENCHMARK(BM_FindAnglesPerPing)->Args({1, 3})->Args({1, 1})->Args({1, 5})->Args({2, 3})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
