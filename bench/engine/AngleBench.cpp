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
#include "tests/engine/angles/ElementSide.h"

namespace {

using Clock = std::chrono::steady_clock;
using qv::engine::AngleProcessor;
using qv::engine::DSPLibLapack;

constexpr double kPingsPerSecond = 30.0;
constexpr int kSamples = 3334;
constexpr double kAltitude = 20.0;
constexpr double kPi = 3.14159265358979323846;

// A flat seafloor 20 m down: sample j comes from where its slant range meets the bottom.
qv::engine::test::SampleFunction flatBottom(double installDegrees) {
    const double kd = 2.0 * kPi * 230000.0 / 1500.0 * 0.00315;
    const double samplesPerMetre = 1e9 / 7500.0 * 2.0 / 1500.0;
    return [=](int e, int j) {
        const double r = j / samplesPerMetre;
        const double theta = r > kAltitude ? std::acos(kAltitude / r) : 0.0;
        const double amplitude = r > kAltitude ? 8000.0 * kAltitude / r : 200.0;
        return std::polar(amplitude, std::fmod(j * 2.399963, 2 * kPi) + e * kd * std::cos(theta + installDegrees * kPi / 180.0));
    };
}

struct Ping {
    std::vector<qv::SonarMessagePtr> port, starboard;
    std::vector<const qv::SonarMessage*> portSlots, starboardSlots;
};

Ping makePing() {
    qv::engine::test::SideSpec spec;
    spec.samples = kSamples;
    spec.intervalNs = 7500;  // 133 kHz element sampling: 3,334 samples are 25 m
    spec.altitude = static_cast<float>(kAltitude);
    Ping ping;
    ping.port = qv::engine::test::buildSide(spec, flatBottom(30.0));
    ping.starboard = qv::engine::test::buildSide(spec, flatBottom(30.0));
    ping.portSlots = qv::engine::test::slotsOf(ping.port);
    ping.starboardSlots = qv::engine::test::slotsOf(ping.starboard);
    return ping;
}

// One bin's packed covariance of order K (16 elements combined by 1, 3 or 5) over a window
// of 12 samples, beside the eigen-decomposition of the matrix it gives.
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
    const Ping ping = makePing();
    qv::ProcessingParameterBlock p = qv::engine::channelStateDefaults();
    p.Processing = static_cast<uint16_t>(state.range(0));
    p.SNRImprovementLevels = static_cast<int32_t>(state.range(1));
    AngleProcessor processor(std::make_unique<DSPLibLapack>(), nullptr);
    const qv::engine::ElementPing element{p, ping.portSlots, ping.starboardSlots};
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
