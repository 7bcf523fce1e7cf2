// Throughput of one bus carrying 32 KB sonar data messages (type 80) to three observers, beside
// a memcpy of the same bytes between blocks spread over a working set larger than the
// last-level cache, in the same run: the bus copies each message in from the link's side and
// hands it to its worker, and the copy out of cache is the physical limit of moving the bytes.
// Both read the same source blocks, out of cache (a live stream's samples arrive cold): the
// goal's ratio compares like with like. The bus with one hot source ping is printed beside it.
// The producer hands the messages over as the socket manager does, within a BusWakeBatch: the
// worker is woken once for each burst (kBurst messages), not once a message.
//
// The bus runs as in the program, under its heap policy (platform::keepFreedMemoryForReuse):
// without it every freed ping gives the top of the heap back to the system and the next one
// faults it in again, which measures the C library's defaults rather than the bus. The run
// without the policy comes first (the policy cannot be undone) and is printed beside it.
//
// Prints "bus MB/s", "memcpy out of cache MB/s", their ratio "ratio to memcpy" (the goal's
// ratio, both sources out of cache; goal: "goal ratio", 0.5) with the heap policy,
// "ratio to memcpy with a cached source" (the bus copying one hot ping), and "bus without heap
// policy MB/s" and "ratio to memcpy without heap policy". Run the release build:
// build/release/bench/core_bus_bench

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
#include "platform/HeapPolicy.h"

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

// Seconds of the bus and of the memcpy for `rounds` rounds of kMessagesPerIteration messages.
struct RoundTimes {
    double bus = 0;
    double copy = 0;
};

enum class Source { OutOfCache, Cached };

class BusRun {
public:
    BusRun() : ping_(makePing()) {
        bus_.addObserver(&reader_);
        bus_.addObserver(&toucher_);
        bus_.addObserver(&counter_);
        bus_.start();
        // Source and target blocks over one and a half times the last-level cache, visited
        // with a stride that never returns to a block while it could still be cached.
        blocks_ = std::max<size_t>(lastLevelCache() * 3 / 4 / kMessageBytes, 64);
        source_.assign(blocks_ * kMessageBytes, 0x5A);
        target_.assign(blocks_ * kMessageBytes, 0x00);
        // Every source block holds the ping, so the bus may take its messages from them.
        for (size_t b = 0; b < blocks_; ++b) std::memcpy(source_.data() + b * kMessageBytes, ping_.data(), kBodyBytes);
    }
    ~BusRun() {
        bus_.stop();
        benchmark::DoNotOptimize(reader_.sum);
        benchmark::DoNotOptimize(toucher_.last);
    }

    RoundTimes rounds(int count, Source source) {
        RoundTimes t;
        for (int r = 0; r < count; ++r) {
            t.bus += busRound(source);
            t.copy += copyRound();
        }
        return t;
    }
    size_t workingSetBytes() const { return 2 * blocks_ * kMessageBytes; }

private:
    double busRound(Source source) {
        const auto t0 = Clock::now();
        {
            BusWakeBatch handOver;
            for (int i = 0; i < kMessagesPerIteration; ++i) {
                // A steady stream, as from a sonar link: at most kInFlight messages ahead of the
                // worker, so the figure is the bus and not a growing backlog in the allocator.
                if (posted_ - counter_.seen.load(std::memory_order_acquire) >= kInFlight) {
                    handOver.flush();
                    while (posted_ - counter_.seen.load(std::memory_order_acquire) >= kInFlight) {
                        std::this_thread::yield();
                    }
                }
                SonarMessagePtr m = makeMessage(SonarDataMessage, kBodyBytes, CommandReply);
                const uint8_t* from = ping_.data();
                if (source == Source::OutOfCache) {
                    from = source_.data() + sourceBlock_ * kMessageBytes;
                    sourceBlock_ = (sourceBlock_ + 1) % blocks_;
                }
                std::memcpy(m->body().data(), from, kBodyBytes);
                sonarDataHeader(*m)->pingNumber = ++pingNumber_;
                while (bus_.postMessage(std::move(m), MessageSourceSonarData) != kPostQueued) {
                    handOver.flush();
                    std::this_thread::yield();  // full: the message is still ours, offer it again
                }
                ++posted_;
                if (posted_ % kBurst == 0) handOver.flush();
            }
        }
        while (counter_.seen.load(std::memory_order_acquire) < posted_) std::this_thread::yield();
        return secondsSince(t0);
    }

    double copyRound() {
        const auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            std::memcpy(target_.data() + block_ * kMessageBytes, source_.data() + block_ * kMessageBytes, kMessageBytes);
            benchmark::ClobberMemory();
            block_ = (block_ + 1) % blocks_;
        }
        return secondsSince(t0);
    }

    const std::vector<uint8_t> ping_;
    HeaderReader reader_;
    SampleToucher toucher_;
    Counter counter_;
    MessageProcessor bus_{"benchBus"};
    size_t blocks_ = 0;
    std::vector<uint8_t> source_;
    std::vector<uint8_t> target_;
    size_t block_ = 0;
    size_t sourceBlock_ = 0;
    uint64_t posted_ = 0;
    uint32_t pingNumber_ = 0;
};

constexpr int kRounds = 5;

// First with the C library's heap defaults, then with the program's heap policy
// (platform::keepFreedMemoryForReuse, which its main applies before anything else and which
// cannot be undone), each beside the memcpy of the same rounds.
void BM_BusBesideMemcpyOutOfCache(benchmark::State& state) {
    BusRun run;
    RoundTimes without, with, cached;
    for (auto _ : state) {
        without = run.rounds(kRounds, Source::OutOfCache);
        platform::keepFreedMemoryForReuse();
        with = run.rounds(kRounds, Source::OutOfCache);
        cached = run.rounds(kRounds, Source::Cached);
        state.SetIterationTime(with.bus);
    }
    const double bytes = double{kRounds} * kMessagesPerIteration * kMessageBytes;
    state.counters["bus MB/s"] = bytes / with.bus / 1e6;
    state.counters["memcpy out of cache MB/s"] = bytes / with.copy / 1e6;
    state.counters["ratio to memcpy"] = with.copy / with.bus;
    state.counters["ratio to memcpy with a cached source"] = cached.copy / cached.bus;
    state.counters["bus without heap policy MB/s"] = bytes / without.bus / 1e6;
    state.counters["ratio to memcpy without heap policy"] = without.copy / without.bus;
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["working set MB"] = static_cast<double>(run.workingSetBytes()) / 1e6;
    state.SetLabel("32 KB messages through one bus to three observers");
}
// Once: the heap policy stays in force after the first run.
BENCHMARK(BM_BusBesideMemcpyOutOfCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
