// Throughput of one bus carrying 32 KB sonar data messages (type 80) to three observers, beside
// a memcpy of the same bytes between blocks spread over a working set larger than the
// last-level cache, in the same run: the bus copies each message in from the link's side and
// hands it to its worker, and the copy out of cache is the physical limit of moving the bytes.
// The producer hands the messages over as the socket manager does, within a BusWakeBatch: the
// worker is woken once for each burst (kBurst messages), not once a message.
//
// Prints "bus MB/s", "memcpy out of cache MB/s", their ratio "ratio to memcpy" and the goal
// "goal ratio" (0.5). Run the release build: build/release/bench/core_bus_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "core/bus/BusWakeBatch.h"
#include "core/bus/MessageProcessor.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kBodyBytes = 32 * 1024;
constexpr size_t kMessageBytes = kBodyBytes + kMessageHeaderSize;
constexpr uint64_t kInFlight = 32;
constexpr int kBurst = 16;
constexpr int kMessagesPerIteration = 20'000;  // 655 MB
constexpr double kGoalRatio = 0.5;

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

// Bytes of the last-level cache (64 MB when the system does not say).
size_t lastLevelCache() {
    for (int name : {_SC_LEVEL4_CACHE_SIZE, _SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = ::sysconf(name);
        if (bytes > 0) return static_cast<size_t>(bytes);
    }
    return size_t{64} << 20;
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void BM_BusBesideMemcpyOutOfCache(benchmark::State& state) {
    const std::vector<uint8_t> ping = makePing();
    HeaderReader reader;
    SampleToucher toucher;
    Counter counter;
    MessageProcessor bus("benchBus");
    bus.addObserver(&reader);
    bus.addObserver(&toucher);
    bus.addObserver(&counter);
    bus.start();

    // Source and target blocks over one and a half times the last-level cache, visited with a
    // stride that never returns to a block while it could still be cached.
    const size_t blocks = std::max<size_t>(lastLevelCache() * 3 / 4 / kMessageBytes, 64);
    std::vector<uint8_t> source(blocks * kMessageBytes, 0x5A);
    std::vector<uint8_t> target(blocks * kMessageBytes, 0x00);

    uint64_t posted = 0;
    uint32_t pingNumber = 0;
    double busSeconds = 0, copySeconds = 0;
    size_t block = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            BusWakeBatch handOver;
            for (int i = 0; i < kMessagesPerIteration; ++i) {
                // A steady stream, as from a sonar link: at most kInFlight messages ahead of the
                // worker, so the figure is the bus and not a growing backlog in the allocator.
                if (posted - counter.seen.load(std::memory_order_acquire) >= kInFlight) {
                    handOver.flush();
                    while (posted - counter.seen.load(std::memory_order_acquire) >= kInFlight) std::this_thread::yield();
                }
                SonarMessagePtr m = makeMessage(SonarDataMessage, kBodyBytes, CommandReply);
                std::memcpy(m->body().data(), ping.data(), kBodyBytes);
                sonarDataHeader(*m)->pingNumber = ++pingNumber;
                while (bus.postMessage(std::move(m), MessageSourceSonarData) != kPostQueued) {
                    handOver.flush();
                    std::this_thread::yield();  // full: the message is still ours, offer it again
                }
                ++posted;
                if (posted % kBurst == 0) handOver.flush();
            }
        }
        while (counter.seen.load(std::memory_order_acquire) < posted) std::this_thread::yield();
        const double busTime = secondsSince(t0);
        busSeconds += busTime;

        t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            std::memcpy(target.data() + block * kMessageBytes, source.data() + block * kMessageBytes, kMessageBytes);
            benchmark::ClobberMemory();
            block = (block + 1) % blocks;
        }
        copySeconds += secondsSince(t0);
        state.SetIterationTime(busTime);
    }
    bus.stop();
    benchmark::DoNotOptimize(reader.sum);
    benchmark::DoNotOptimize(toucher.last);
    const double bytes = static_cast<double>(state.iterations()) * kMessagesPerIteration * kMessageBytes;
    const double busRate = bytes / busSeconds;
    const double copyRate = bytes / copySeconds;
    state.counters["bus MB/s"] = busRate / 1e6;
    state.counters["memcpy out of cache MB/s"] = copyRate / 1e6;
    state.counters["ratio to memcpy"] = busRate / copyRate;
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["working set MB"] = static_cast<double>(2 * blocks * kMessageBytes) / 1e6;
    state.SetLabel("32 KB messages through one bus to three observers");
}
BENCHMARK(BM_BusBesideMemcpyOutOfCache)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
