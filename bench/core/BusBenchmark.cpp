// Throughput of one bus carrying 32 KB sonar data messages (type 80) to three observers, beside
// memcpy baselines moving the same bytes, in the same run. The producer does what a sonar link
// does: it takes a block for each message (allocateMessageToFill, a block the bus freed a moment
// ago) and copies the message's bytes into it, from source blocks spread over a working set
// larger than the last-level cache (a live stream's samples arrive cold); the bus hands it to
// its worker, which calls the observers and frees it. The producer hands the messages over as
// the socket manager does, within a BusWakeBatch: the worker is woken once for each burst
// (kBurst messages), not once a message.
//
// Two baselines read the same cold source blocks:
//  - memcpy into target blocks as cold as the source ("ratio to memcpy", the goal's ratio,
//    "goal ratio" 0.5): the physical limit of moving the bytes from memory to memory;
//  - memcpy into a few recycled blocks that stay in cache, as the bus's own blocks do ("ratio
//    to memcpy into recycled blocks"): the same copy the bus makes, so what is left is what the
//    bus does beyond the copy.
// And the bus copying one hot ping, over the memcpy of that ping into recycled blocks ("ratio
// to memcpy with a cached source").
//
// Each is measured kRepetitions times in the one run, the order turning with each repetition;
// every ratio is of a bus round and its baselines measured one right after the other, and is
// printed as the median of the repetitions under its name and its range under "<name> min" and
// "<name> max", with the machine's load ("load 1 min" at the start, "load 1 min at end").
// "worker CPU us per message" is the CPU time the bus's worker spends on each message of the
// bus rounds (its observers' calls, taking the message, freeing the block, and going to sleep
// and waking for each burst), a figure of the bus alone where the wall-clock ratios also carry
// the rest of the machine's work.
//
// The bus runs as in the program, under its heap policy (platform::keepFreedMemoryForReuse):
// without it every freed ping gives the top of the heap back to the system and the next one
// faults it in again, which measures the C library's defaults rather than the bus. One round
// without the policy comes first (the policy cannot be undone) and is printed beside it ("bus
// without heap policy MB/s", "ratio to memcpy without heap policy").
// Run the release build: build/release/bench/core_bus_bench

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <thread>
#include <vector>

#include "bench/support/Spread.h"
#include "bench/support/ThreadCpu.h"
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

// The message's bytes (header and body) as a sonar link reads them from its socket.
std::vector<uint8_t> makePing() {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kBodyBytes, CommandReply);
    std::span<uint8_t> body = m->body();
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 31);
    SonarDataHeader h{};
    h.dataFormat = 0;
    h.setFullSampleCount((kBodyBytes - kSonarDataHeaderSize) / 2);
    h.writeTo(body);
    const std::span<const uint8_t> wire = m->wireBytes();
    return {wire.begin(), wire.end()};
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

enum class Source { OutOfCache, Cached };

class BusRun {
public:
    BusRun() : ping_(makePing()), recycled_(kInFlight * kMessageBytes, 0) {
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
        for (size_t b = 0; b < blocks_; ++b) std::memcpy(source_.data() + b * kMessageBytes, ping_.data(), kMessageBytes);
    }
    ~BusRun() {
        bus_.stop();
        benchmark::DoNotOptimize(reader_.sum);
        benchmark::DoNotOptimize(toucher_.last);
    }

    // Seconds of kMessagesPerIteration messages through the bus.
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
                // As the link: every byte of the message is read into the block, nothing zeroed.
                SonarMessagePtr m = allocateMessageToFill(kBodyBytes);
                std::memcpy(static_cast<void*>(m.get()), nextSource(source), kMessageBytes);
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

    // Seconds of the memcpy of kMessagesPerIteration cold source blocks into cold target blocks.
    double copyToColdRound() {
        const auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            std::memcpy(target_.data() + block_ * kMessageBytes, nextSource(Source::OutOfCache), kMessageBytes);
            benchmark::ClobberMemory();
            block_ = (block_ + 1) % blocks_;
        }
        return secondsSince(t0);
    }

    // Seconds of the memcpy of kMessagesPerIteration source blocks into kInFlight recycled
    // blocks in turn, which stay in cache as the blocks the bus reuses do.
    double copyToRecycledRound(Source source) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            std::memcpy(recycled_.data() + static_cast<size_t>(i) % kInFlight * kMessageBytes, nextSource(source),
                        kMessageBytes);
            benchmark::ClobberMemory();
        }
        return secondsSince(t0);
    }

    size_t workingSetBytes() const { return 2 * blocks_ * kMessageBytes; }

private:
    // The next source block (out of cache), or the one hot ping.
    const uint8_t* nextSource(Source source) {
        if (source == Source::Cached) return ping_.data();
        const uint8_t* from = source_.data() + sourceBlock_ * kMessageBytes;
        sourceBlock_ = (sourceBlock_ + 1) % blocks_;
        return from;
    }

    const std::vector<uint8_t> ping_;
    HeaderReader reader_;
    SampleToucher toucher_;
    Counter counter_;
    MessageProcessor bus_{"benchBus"};
    size_t blocks_ = 0;
    std::vector<uint8_t> source_;
    std::vector<uint8_t> target_;
    std::vector<uint8_t> recycled_;
    size_t block_ = 0;
    size_t sourceBlock_ = 0;
    uint64_t posted_ = 0;
    uint32_t pingNumber_ = 0;
};

constexpr int kRepetitions = 9;

// CPU seconds of the bus's worker thread so far.
double workerCpuSeconds() {
    return bench::threadCpuSeconds([](const std::string& name, long) { return name == "benchBus"; });
}

// Megabytes a second of kMessagesPerIteration messages in `seconds`.
double megabytesPerSecond(double seconds) {
    return double{kMessagesPerIteration} * kMessageBytes / seconds / 1e6;
}

void BM_BusBesideMemcpyOutOfCache(benchmark::State& state) {
    state.counters["load 1 min"] = bench::loadAverage();
    BusRun run;
    std::vector<double> busRates, copyRates, toCold, toRecycled, cached;
    for (auto _ : state) {
        // First with the C library's heap defaults, then with the program's heap policy (which
        // its main applies before anything else and which cannot be undone).
        const double busWithout = run.busRound(Source::OutOfCache);
        const double copyWithout = run.copyToColdRound();
        state.counters["bus without heap policy MB/s"] = megabytesPerSecond(busWithout);
        state.counters["ratio to memcpy without heap policy"] = copyWithout / busWithout;
        platform::keepFreedMemoryForReuse();

        double busSeconds = 0;
        const double workerBefore = workerCpuSeconds();
        for (int r = 0; r < kRepetitions; ++r) {
            double bus = 0, cold = 0, recycled = 0, busCached = 0, copyCached = 0;
            const std::function<void()> runs[] = {
                [&] { bus = run.busRound(Source::OutOfCache); },
                [&] { cold = run.copyToColdRound(); },
                [&] { recycled = run.copyToRecycledRound(Source::OutOfCache); },
                [&] { busCached = run.busRound(Source::Cached); },
                [&] { copyCached = run.copyToRecycledRound(Source::Cached); },
            };
            for (size_t i = 0; i < std::size(runs); ++i) runs[(static_cast<size_t>(r) + i) % std::size(runs)]();
            busSeconds += bus;
            busRates.push_back(megabytesPerSecond(bus));
            copyRates.push_back(megabytesPerSecond(cold));
            toCold.push_back(cold / bus);
            toRecycled.push_back(recycled / bus);
            cached.push_back(copyCached / busCached);
        }
        state.SetIterationTime(busSeconds);
        // Two bus rounds a repetition; the worker sleeps while the baselines run.
        const double messages = 2.0 * kRepetitions * kMessagesPerIteration;
        state.counters["worker CPU us per message"] = (workerCpuSeconds() - workerBefore) / messages * 1e6;
    }
    bench::setSpread(state, "bus MB/s", busRates);
    bench::setSpread(state, "memcpy out of cache MB/s", copyRates);
    bench::setSpread(state, "ratio to memcpy", toCold);
    bench::setSpread(state, "ratio to memcpy into recycled blocks", toRecycled);
    bench::setSpread(state, "ratio to memcpy with a cached source", cached);
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["repetitions"] = kRepetitions;
    state.counters["working set MB"] = static_cast<double>(run.workingSetBytes()) / 1e6;
    state.counters["load 1 min at end"] = bench::loadAverage();
    state.SetLabel("32 KB messages through one bus to three observers");
}
// Once: the heap policy stays in force after the first run; the repetitions are inside.
BENCHMARK(BM_BusBesideMemcpyOutOfCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
