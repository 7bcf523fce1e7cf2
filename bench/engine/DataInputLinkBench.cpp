// Element messages of 13,576 bytes (3,334 I/Q samples) streamed by the stand-in for
// Quorvane's side through the engine's data input link into worker 0's queue, whose worker
// frees them at once; beside a plain loopback TCP copy of the same bytes in the same run.
// Prints MB/s and messages/s of both and their ratio. Run the release build:
//   build/release/bench/engine_link_bench

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/links/EngineLinks.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace {

using namespace qv;
using namespace qv::engine;
using Clock = std::chrono::steady_clock;

// At 13,576 bytes a message, one round moves about 27.8 MB.
constexpr int kMessagesPerRound = 2048;

// One object serves as the handler of every worker, so `seen` counts the messages of all of them
// together and has to be atomic.
class Count final : public WorkerHandler {
public:
    // The message comes by reference and is left in place, so it stays with the caller.
    int32_t process(SonarMessagePtr&, int) override {
        // Relaxed order is enough: the bench thread reads only the number itself and no other data
        // published with it.
        seen.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    std::atomic<uint64_t> seen{0};
};

// Seconds to send `bytes` through a loopback TCP connection and read them on the far end.
double loopbackCopySeconds(const std::vector<uint8_t>& message, int count) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one at bind; getsockname then writes it into
    // `a` for the connect below.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(listener, 1);
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Connecting before accepting on the same thread works because the kernel completes the
    // handshake from the listen backlog.
    int server = ::accept(listener, nullptr, nullptr);
    const size_t total = message.size() * static_cast<size_t>(count);
    const auto t0 = Clock::now();
    // Sending needs its own thread: a round is far larger than the socket buffers, so a single
    // thread would block in send with nobody reading.
    std::thread writer([&] {
        for (int i = 0; i < count; ++i) {
            // send may take only part of a message, so the rest is offered again from where it
            // stopped.
            size_t sent = 0;
            while (sent < message.size()) {
                const ssize_t n = ::send(client, message.data() + sent, message.size() - sent, 0);
                if (n <= 0) return;
                sent += static_cast<size_t>(n);
            }
        }
    });
    std::vector<uint8_t> buffer(1 << 20);
    // TCP keeps no message boundaries, so the reader counts bytes alone.
    size_t got = 0;
    while (got < total) {
        const ssize_t n = ::recv(server, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    writer.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    ::close(client);
    ::close(server);
    ::close(listener);
    return seconds;
}

// Each iteration times one round through the link, then one loopback copy of as many bytes, so
// both meet similar machine conditions.
void BM_DataInputLink(benchmark::State& state) {
    standin::EnginePeerStandin peer;
    peer.start();
    std::array<EngineLinkSettings, kEngineLinkCount> settings;
    // Indexed by the same `i` that is cast to EngineLinkKind below, so the order here has to
    // follow that enum.
    const standin::EnginePort ports[] = {standin::EnginePort::Ping, standin::EnginePort::Control,
                                         standin::EnginePort::Results};
    for (int i = 0; i < kEngineLinkCount; ++i) {
        settings[size_t(i)] = defaultLinkSettings(static_cast<EngineLinkKind>(i));
        settings[size_t(i)].port = peer.port(ports[i]);
    }
    EngineRecords records;
    WorkerPool workers(records);
    Count count;
    std::array<WorkerHandler*, kWorkerCount> handlers{};
    handlers.fill(&count);
    workers.start(handlers);
    QueueThread control("control", 64);
    control.start([](SonarMessagePtr, uint32_t) {});
    EngineLinks links;
    links.start(settings, workers, control);
    // Connected once the sound speed the stand-in sends on connecting has reached worker 7.
    while (count.seen.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    standin::ElementSceneSettings scene;
    const auto ping = standin::ElementPingGenerator(scene).ping(0);
    const auto element = ping[0]->wireBytes();
    const std::vector<uint8_t> message(element.begin(), element.end());
    // Messages counted while connecting are taken off here, so the rounds wait only for their own.
    const uint64_t base = count.seen.load();

    double linkSeconds = 0, copySeconds = 0;
    uint64_t expected = base;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerRound; ++i) peer.send(standin::EnginePort::Ping, message);
        // The target is cumulative because the counters are never reset between rounds.
        expected += kMessagesPerRound;
        // A refused message never reaches the handler, so without the queue-full count one drop
        // would keep this loop waiting forever. From a base of 1 the first target is 2049, met for
        // example by 2001 seen and 48 refused.
        while (count.seen.load() + records.statistics[0].queue.queueFull.load() < expected)
            std::this_thread::yield();
        const auto t1 = Clock::now();
        linkSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += loopbackCopySeconds(message, kMessagesPerRound);
        // Only the link's time is reported as the iteration's; the copy shows up in the counters
        // alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    // The links feed both the workers and the control queue, so they stop first.
    links.stop();
    workers.stop();
    control.stop();
    const double messages = static_cast<double>(state.iterations()) * kMessagesPerRound;
    const double megabytes = messages * static_cast<double>(message.size()) / 1e6;
    state.counters["link MB/s"] = megabytes / linkSeconds;
    state.counters["link messages/s"] = messages / linkSeconds;
    state.counters["loopback copy MB/s"] = megabytes / copySeconds;
    // Both sides move the same bytes, so the inverse ratio of times is the ratio of speeds: 10 ms
    // for the copy and 20 ms for the link give 0.5.
    state.counters["link/copy speed x"] = copySeconds / linkSeconds;
    // The link rates above count every message sent, refused ones included, so read them beside
    // this number.
    state.counters["dropped (queue full)"] = records.statistics[0].queue.queueFull.load();
    state.SetBytesProcessed(static_cast<int64_t>(megabytes * 1e6));
    state.SetLabel("13,576-byte element messages into worker 0's queue");
}
BENCHMARK(BM_DataInputLink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
