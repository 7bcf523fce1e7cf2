// Throughput of the engine link: interferometric element pings (type 80 of subsystem 40, as
// the sonar sends them) posted on the sonarInputBus go through the bus observer, the 512-entry
// queue and the data output link to a reader on loopback, beside a plain loopback socket
// write of the same bytes to the same kind of reader, measured in the same run. Prints MB/s of
// each and "ratio to plain loopback write" (the link's rate over the plain write's). Run the
// release build:
//   build/release/bench/bathymetry_link_bench

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bathymetry/link/BathyEngineLink.h"
#include "bathymetry/link/EngineLauncher.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/clock/ProgramClock.h"
#include "core/clock/TimeSync.h"
#include "core/clock/TimeSyncSettings.h"
#include "core/netmgr/NetworkManager.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "core/settings/StorageIF.h"
#include "core/sonarif/SonarIF.h"
#include "display/store/DisplaySettings.h"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kElements = 32;         // 16 a side
constexpr uint32_t kSamples = 3334;   // 4 bytes each
constexpr int kPingsPerIteration = 64;
constexpr uint32_t kBodyBytes = kSonarDataHeaderSize + kSamples * 4;
// Starts from int64_t so the whole product is 64 bits wide. It must equal the wire size of the 64
// x 32 = 2048 messages of one iteration, because the link's time ends when the reader has counted
// this many bytes.
constexpr int64_t kBytesPerIteration = int64_t{kPingsPerIteration} * kElements * (kBodyBytes + kMessageHeaderSize);

// Stands in for the sonar: takes commands and messages, drops them and answers 0.
struct NullSink final : SonarCommandSink {
    int postSonarCommand(uint16_t, uint8_t, uint8_t, uint8_t, std::span<const uint8_t>) override { return 0; }
    int forwardSonarMessage(const SonarMessage&) override { return 0; }
};
// Reports an engine that is already running, since the benchmark's own sockets play its part.
struct NoLauncher final : EngineLauncher {
    bool engineRunning() override { return true; }
    bool launch() override { return false; }
};

// Opens a blocking TCP connection to a loopback port. The caller owns the descriptor; a failed
// connect closes it and gives -1.
int connectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads and counts everything that arrives on a socket until told to stop.
class CountingReader {
public:
    // Takes over the descriptor and starts reading at once. thread_ is declared last so that the
    // flag and the counter exist before run() uses them.
    explicit CountingReader(int fd) : fd_(fd), thread_([this] { run(); }) {}
    // The shutdown wakes a recv that is blocked, which the flag alone could not do. The descriptor
    // is closed after the join, so its number cannot be reused while the thread still reads from
    // it.
    ~CountingReader() {
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    uint64_t bytes() const { return bytes_.load(std::memory_order_acquire); }

private:
    void run() {
        std::vector<uint8_t> buffer(1 << 20);
        while (!stop_) {
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            // Zero means the connection has ended and a negative value an error; both end the
            // thread, and the count stays readable.
            if (n <= 0) break;
            bytes_.fetch_add(static_cast<uint64_t>(n), std::memory_order_release);
        }
    }
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> bytes_{0};
    std::thread thread_;
};

// One ping as separate messages, one for each element, that share the ping number and differ in
// channel and samples.
std::vector<SonarMessagePtr> elementPing(uint32_t number) {
    std::vector<SonarMessagePtr> ping;
    for (int e = 0; e < kElements; ++e) {
        SonarMessagePtr m = makeMessage(SonarDataMessage, kBodyBytes, CommandReply);
        m->header.subsystem = SubsystemElements0;
        m->header.channel = static_cast<uint8_t>(e);
        SonarDataHeader h{};
        h.pingNumber = number;
        h.setFullSampleCount(kSamples);
        h.setFullStartFrequency(23000);
        h.setFullEndFrequency(23000);
        h.writeTo(m->body());
        // A repeating byte pattern shifted by the element: byte 300 of element 1 is 2101 mod 256 =
        // 53.
        for (uint32_t i = kSonarDataHeaderSize; i < kBodyBytes; ++i) m->body()[i] = static_cast<uint8_t>(i * 7 + e);
        ping.push_back(std::move(m));
    }
    return ping;
}

// Has no time limit, so the target must be a count that the bytes already sent, or still under
// way, will reach.
void waitFor(const CountingReader& reader, uint64_t bytes) {
    while (reader.bytes() < bytes) std::this_thread::yield();
}

// Builds the link with its services, connects three clients in the engine's place, then times the
// same bytes over the link and over a plain socket in turn.
void BM_ElementPingsToTheEngine(benchmark::State& state) {
    COkarn2App app;
    // The process id keeps the profiles of parallel runs apart; the file is removed at the end.
    const std::string profile = "/tmp/qv-bathy-link-bench-" + std::to_string(::getpid()) + ".ini";
    app.setProfileName(profile);
    app.systemType = SystemType{41};
    app.applySystemTypeRow(systemTypeRow(SystemType{41}), "");
    settings::ProfileSection(app.profile(), "Bathymetric").writeInt("localProcessor", 0);
    ProgramClock clock;
    TimeSyncSettings timeSyncSettings;
    TimeSync sync{clock, [&] { return timeSyncSettings.source(); }};
    GeneralSettings general{app, &sync, &timeSyncSettings};
    general.WaterSoundSpeed = 1500;
    BathyBinningSettings binning{app};
    StorageIF storage{app};
    DisplaySettings store{app, general};
    NetworkManager network{app, clock, sync};
    NetworkSettings s = network.getSettings();
    s.enableNetworkIO = 0;
    for (net::ConnectionSettings* c : {&s.bathyCommand, &s.bathyDataIn, &s.bathyDataOut}) {
        // Port 0 lets the system pick free ports, so no fixed port has to be free; the real
        // numbers are read back from the interface state.
        c->port = 0;
        c->xmitSize = 2 * 1024 * 1024;
    }
    network.setSettings(s);
    network.createSonarLinks();
    NullSink sink;
    SonarIFDeps deps{sink, app, general, [] { return 0; }};
    SonarIF sonar(deps);
    sonar.loadSettings();
    BathyProcessingState bathy(app, binning);
    bathy.loadSettings();
    NoLauncher launcher;
    BathyEngineLink link(BathyLinkServices{bathy, app, network, sonar, store, binning, general, storage, clock, launcher});
    link.createProcessor();
    // A port reads as zero until it is known, so the loop below waits for all three before
    // anything connects.
    const BathyInterfaceState& st = link.interfaceState();
    while (!st.port(BathyLink::Control) || !st.port(BathyLink::DataIn) || !st.port(BathyLink::DataOut))
        std::this_thread::yield();
    // The engine's three clients; each greets with a keep-alive, as the engine does.
    SonarMessagePtr keepAlive = makeMessage(KeepAliveMessage, kKeepAliveBodySize, CommandReply);
    std::vector<std::unique_ptr<CountingReader>> engine;
    for (BathyLink l : {BathyLink::Control, BathyLink::DataIn, BathyLink::DataOut}) {
        const int fd = connectTo(st.port(l));
        ::send(fd, keepAlive->wireBytes().data(), keepAlive->wireBytes().size(), 0);
        engine.push_back(std::make_unique<CountingReader>(fd));
    }
    while (!link.linkUp()) std::this_thread::yield();
    // The third in the order of the loop above, DataOut, which carries the pings.
    CountingReader& pings = *engine[2];
    // What the output link sends on its own (the keep-alive answer, the sound speed) first.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    // The plain write: one loopback connection, the same bytes, the same kind of reader.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here too; getsockname() below reads back the one that was picked.
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any);
    ::listen(listener, 1);
    socklen_t len = sizeof any;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&any), &len);
    // Connecting before the accept works on one thread because the listen backlog completes the
    // connection.
    const int writer = connectTo(ntohs(any.sin_port));
    CountingReader plain(::accept(listener, nullptr, nullptr));

    double linkSeconds = 0, plainSeconds = 0;
    uint32_t number = 0;
    for (auto _ : state) {
        // Building the batch and its flat copy stays out of the benchmark's time. The two parts
        // have clocks of their own, as the benchmark's time covers both together.
        state.PauseTiming();
        std::vector<SonarMessagePtr> batch;
        for (int p = 0; p < kPingsPerIteration; ++p)
            for (SonarMessagePtr& m : elementPing(++number)) batch.push_back(std::move(m));
        // Copied before the posts, which move the messages away.
        std::vector<uint8_t> bytes;
        for (const SonarMessagePtr& m : batch) bytes.insert(bytes.end(), m->wireBytes().begin(), m->wireBytes().end());
        // The readers count from their start, so each iteration waits for its own bytes on top of
        // these values.
        const uint64_t linkStart = pings.bytes(), plainStart = plain.bytes();
        state.ResumeTiming();

        auto t0 = Clock::now();
        for (SonarMessagePtr& m : batch) {
            // A post that is not queued is tried again after a yield, so the link's time includes
            // any wait for the bus to take a message.
            while (network.sonarInputBus().postMessage(std::move(m), MessageSourceSonarData) != kPostQueued)
                std::this_thread::yield();
        }
        // Stops the clock on arrival at the reader, not on the last post, so what still waits in
        // the queue or the sockets is counted.
        waitFor(pings, linkStart + static_cast<uint64_t>(kBytesPerIteration));
        linkSeconds += std::chrono::duration<double>(Clock::now() - t0).count();

        t0 = Clock::now();
        size_t sent = 0;
        while (sent < bytes.size()) {
            // A send may take only part of the bytes; the next one goes on from there.
            const ssize_t n = ::send(writer, bytes.data() + sent, bytes.size() - sent, 0);
            if (n > 0) sent += static_cast<size_t>(n);
        }
        waitFor(plain, plainStart + bytes.size());
        plainSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    const double total = static_cast<double>(state.iterations() * kBytesPerIteration);
    // Both parts moved the same total, so the ratio is the plain time over the link's: 0.04 s on
    // the link against 0.02 s plain gives 0.5.
    const double linkRate = total / linkSeconds / 1e6, plainRate = total / plainSeconds / 1e6;
    state.counters["link MB/s"] = linkRate;
    state.counters["plain loopback write MB/s"] = plainRate;
    state.counters["ratio to plain loopback write"] = linkRate / plainRate;
    // The rate the benchmark derives from this covers the plain write's time as well, so it is
    // lower than "link MB/s".
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytesPerIteration));
    state.SetLabel("element pings: bus observer, queue, data output link");
    ::close(writer);
    ::close(listener);
    // The state lets go of its processor control before the link deletes the processor; the
    // readers are destroyed after that, so they keep draining while the link shuts down.
    bathy.setProcessorControl(nullptr);
    link.deleteProcessor();
    engine.clear();
    ::unlink(profile.c_str());
}
// Wall time, because much of the work runs on other threads, whose CPU time the calling thread
// does not show.
BENCHMARK(BM_ElementPingsToTheEngine)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
