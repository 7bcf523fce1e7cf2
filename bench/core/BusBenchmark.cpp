// Throughput of one bus carrying 32 KB sonar data messages (type 80) to three observers,
// beside a plain memcpy of the same bytes: the memcpy figure is the physical limit the bus
// is measured against. Run the release build:
//   build/release/bench/core_bus_bench

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/MessageProcessor.h"

namespace qv {
namespace {

constexpr uint32_t kBodyBytes = 32 * 1024;
constexpr uint64_t kInFlight = 32;

// Reads the ping header as display processing would.
class HeaderReader : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m) return;
        if (const SonarDataHeader* h = sonarDataHeader(*m)) sum += h->pingNumber + h->fullSampleCount();
    }
    uint64_t sum = 0;
};

// Touches the last sample, as a consumer of the samples would at least once.
class SampleToucher : public MessageObserver {
public:
    void postProcess(const SonarMessage* m, int32_t, int32_t) override {
        if (m && m->bodySize() > 0) last += m->body().back();
    }
    uint64_t last = 0;
};

class Counter : public MessageObserver {
public:
    void postProcess(const SonarMessage* m, int32_t, int32_t) override {
        if (m) seen.fetch_add(1, std::memory_order_release);
    }
    std::atomic<uint64_t> seen{0};
};

// The samples a link reader would copy into each new message.
std::vector<uint8_t> makePing() {
    std::vector<uint8_t> body(kBodyBytes);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 31);
    SonarDataHeader h{};
    h.dataFormat = 0;
    h.setFullSampleCount((kBodyBytes - kSonarDataHeaderSize) / 2);
    h.writeTo(body);
    return body;
}

void BM_BusSonarData32K(benchmark::State& state) {
    const std::vector<uint8_t> ping = makePing();
    HeaderReader reader;
    SampleToucher toucher;
    Counter counter;
    MessageProcessor bus("benchBus");
    bus.addObserver(&reader);
    bus.addObserver(&toucher);
    bus.addObserver(&counter);
    bus.start();
    uint64_t posted = 0;
    uint32_t pingNumber = 0;
    for (auto _ : state) {
        // A steady stream, as from a sonar link: at most kInFlight messages ahead of the
        // worker, so the figure is the bus and not a growing backlog in the allocator.
        while (posted - counter.seen.load(std::memory_order_acquire) >= kInFlight) std::this_thread::yield();
        SonarMessagePtr m = makeMessage(SonarDataMessage, kBodyBytes, CommandReply);
        std::memcpy(m->body().data(), ping.data(), kBodyBytes);
        sonarDataHeader(*m)->pingNumber = ++pingNumber;
        while (bus.postMessage(std::move(m), MessageSourceSonarData) != kPostQueued) {
            std::this_thread::yield();  // full: the message is still ours, offer it again
        }
        ++posted;
    }
    while (counter.seen.load(std::memory_order_acquire) < posted) std::this_thread::yield();
    bus.stop();
    benchmark::DoNotOptimize(reader.sum);
    benchmark::DoNotOptimize(toucher.last);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (kBodyBytes + kMessageHeaderSize));
    state.SetLabel("messages through one bus, three observers");
}
BENCHMARK(BM_BusSonarData32K)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same bytes copied once with memcpy, between blocks that do not all fit in the cache.
void BM_Memcpy32K(benchmark::State& state) {
    constexpr int kBlocks = 64;
    const std::size_t bytes = kBodyBytes + kMessageHeaderSize;
    std::vector<uint8_t> source(kBlocks * bytes, 0x5A);
    std::vector<uint8_t> target(kBlocks * bytes);
    int block = 0;
    for (auto _ : state) {
        std::memcpy(target.data() + block * bytes, source.data() + block * bytes, bytes);
        benchmark::ClobberMemory();
        block = (block + 1) % kBlocks;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.SetLabel("memcpy of the same bytes (physical limit)");
}
BENCHMARK(BM_Memcpy32K)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
