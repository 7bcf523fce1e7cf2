// Line formatting for the hard-copy outputs: formatPairLine in ground range for a pair of
// 2 x 16,384 samples into a 1728-byte line, beside a baseline that copies the same samples
// (2 x 16,384 bytes) with memcpy out of cache, in the same run. The samples rotate through
// 64 pairs (2 MiB of traces) so that neither side works from cache alone.
//
// Prints lines per second of each and the ratio "ratio to memcpy" (formatter over baseline).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "display/store/DisplayMessage.h"
#include "recording/hardcopy/PrintFormating.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kSamples = 16384;
constexpr int kPairs = 64;
constexpr int kLinesPerIteration = 256;

std::unique_ptr<qv::DisplayMessage> side(int seed) {
    auto m = std::make_unique<qv::DisplayMessage>(kSamples);
    m->header.sampleInterval = 20000;
    m->header.setFullSampleCount(kSamples);
    m->bottomSample = 2000;
    for (int32_t j = 0; j < kSamples; ++j) m->trace[static_cast<size_t>(j)] = static_cast<uint8_t>(j * 31 + seed);
    return m;
}

void BM_GroundRangePairLineBesideMemcpy(benchmark::State& state) {
    std::vector<std::unique_ptr<qv::HardCopyLineRecord>> records;
    for (int i = 0; i < kPairs; ++i) {
        auto r = std::make_unique<qv::HardCopyLineRecord>();
        r->Kind = qv::HardCopyLineRecord::kSideScanPair;
        r->First = side(i);
        r->Second = side(i + 7);
        records.push_back(std::move(r));
    }
    qv::HardCopyEnvironment env;
    env.traits.banner = qv::SideScanBanner::Standard;
    env.waterSoundSpeed = [] { return 1500.0; };
    qv::PrintFormating formatter(env);
    qv::HardCopyFormat format;
    format.GroundRange = 1;
    formatter.setFormat(format);
    std::vector<uint8_t> line(1728);
    std::vector<uint8_t> copy(2 * kSamples);

    double formatted = 0, copied = 0;
    int64_t next = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kLinesPerIteration; ++i) {
            formatter.formatPairLine(records[static_cast<size_t>(next++ % kPairs)].get(), line);
        }
        benchmark::DoNotOptimize(line.data());
        const auto t1 = Clock::now();
        for (int i = 0; i < kLinesPerIteration; ++i) {
            const qv::HardCopyLineRecord& r = *records[static_cast<size_t>(next++ % kPairs)];
            std::memcpy(copy.data(), r.First->trace.get(), kSamples);
            std::memcpy(copy.data() + kSamples, r.Second->trace.get(), kSamples);
            benchmark::ClobberMemory();
        }
        const auto t2 = Clock::now();
        formatted += std::chrono::duration<double>(t1 - t0).count();
        copied += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double lines = static_cast<double>(state.iterations()) * kLinesPerIteration;
    const double formatRate = lines / formatted;
    const double copyRate = lines / copied;
    state.counters["formatter lines/s"] = formatRate;
    state.counters["memcpy lines/s"] = copyRate;
    state.counters["ratio to memcpy"] = formatRate / copyRate;
}

}  // namespace

BENCHMARK(BM_GroundRangePairLineBesideMemcpy)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

BENCHMARK_MAIN();
