// Rebuilding compact sonar data: decoding 1 MB of coded samples per code, and the whole
// pre-processing of a 1 MB compact ping (allocation, header, decode), each beside a memcpy
// of the same 1 MB in the same run, which is the physical limit they are measured against.
// Bytes processed are the coded bytes read. Run the release build:
//   build/release/bench/core_preprocess_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/preprocess/BusPreprocessor.h"
#include "core/preprocess/SampleCodec.h"

namespace qv {
namespace {

constexpr uint32_t kCodedBytes = 1 << 20;

// Echo-like samples: a decaying envelope with noise, as a side-scan trace looks.
std::vector<uint16_t> traceSamples(uint32_t count) {
    std::mt19937 rng(1);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<uint16_t> v(count);
    for (uint32_t i = 0; i < count; ++i) {
        const double envelope = 30000.0 * std::exp(-3.0 * i / count) + 200.0;
        v[i] = static_cast<uint16_t>(std::clamp(envelope * (1.0 + 0.3 * noise(rng)), 0.0, 65535.0));
    }
    return v;
}

std::vector<uint8_t> codedBlock(int packing, uint32_t& count) {
    count = kCodedBytes / 4 * samplesPerWord(packing);
    std::vector<uint8_t> coded(kCodedBytes);
    encodeSamples16(coded, traceSamples(count), packing, false);
    return coded;
}

void BM_DecodeSamples1MB(benchmark::State& state) {
    const int packing = static_cast<int>(state.range(0));
    uint32_t count = 0;
    const std::vector<uint8_t> coded = codedBlock(packing, count);
    std::vector<uint8_t> out(size_t{count} * 2);
    const uint8_t code = static_cast<uint8_t>(2 * packing - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decodeSamples(out, coded, count, code));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCodedBytes);
    state.SetLabel("code " + std::to_string(code) + ": 1 MB coded -> " + std::to_string(out.size() >> 10) + " KB");
}
BENCHMARK(BM_DecodeSamples1MB)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A compact ping (84) of 1 MB in all through the pre-processor into a new type-80 message.
// Four per word at most: seven per word would announce more samples than a ping header holds.
void BM_RebuildCompactPing1MB(benchmark::State& state) {
    const int packing = static_cast<int>(state.range(0));
    uint32_t count = 0;
    const std::vector<uint8_t> coded = codedBlock(packing, count);
    const uint32_t body = kCodedBytes - kMessageHeaderSize;
    SonarMessagePtr compact = makeMessage(CompactSonarDataMessage, body, CommandReply);
    compact->body()[7] = static_cast<uint8_t>((2 * packing - 1) << 3);
    std::memcpy(compact->body().data() + kCompactDataHeaderSize, coded.data(), body - kCompactDataHeaderSize);
    BusPreprocessor preprocessor;
    for (auto _ : state) {
        PreprocessResult r = preprocessor.preprocess(*compact, MessageSourceSonarData);
        if (!r.replacement) state.SkipWithError("not rebuilt");
        benchmark::DoNotOptimize(r.replacement.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCodedBytes);
    state.SetLabel("84 -> 80, allocation included");
}
BENCHMARK(BM_RebuildCompactPing1MB)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Memcpy1MB(benchmark::State& state) {
    std::vector<uint8_t> source(kCodedBytes, 0x5A);
    std::vector<uint8_t> target(kCodedBytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kCodedBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kCodedBytes);
    state.SetLabel("memcpy of the same 1 MB (physical limit)");
}
BENCHMARK(BM_Memcpy1MB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
