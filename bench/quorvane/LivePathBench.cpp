// The live path of the whole program, measured end to end: the sonar stand-in in this process
// streams survey pings of 2 x 16,384 samples (side-scan subsystems 20, 21 and 22 and a
// two-channel sub-bottom trace in turn) over loopback sockets into a complete `quorvane`
// (system type 75, its windows on the offscreen platform), through the sonar links, the bus
// pre-processing, the navigation merge (the GNSS stand-in writes ten fixes a second to the
// pseudo-terminal the program reads as COM1), display processing and the views, and the
// recorder writing ".okd" files into a temporary folder. An iteration ends when the recorder
// has taken the last ping sent. The measured runs follow a warm-up that fills every
// waterfall's ring of traces, as in a program that has run for a while.
//
// The process runs pinned to one core: the idlest it may use over 200 ms before the start, or
// the one QV_BENCH_CPU names. The start says which and how busy it was, free (under 5%) or
// shared (then with what ran there), and every case prints "others on the core %", what
// other processes took of the core while it ran. The baseline runs on the core in the same
// run: the same bytes sent over a loopback socket by one thread and read and written to a file
// in the same folder by another, with the recorder's sync policy (fdatasync after every
// 5,000,000 bytes, on a thread of its own).
//
// Prints "MB/s" and "pings/s" of the program, "baseline MB/s", "ratio to baseline" (and the
// "median ratio" of the iterations, each run right beside its baseline) and the
// goals "goal MB/s" (120: ten times the worst side-scan need) and "goal ratio" (0.9), and at
// the end the pings sent and recorded per subsystem and channel ("lost pings" must be 0). The
// closed loop runs five times, each with a program of its own ("_median" is the goal's figure),
// and every case prints the machine's load ("load 1 min" at its start, "load 1 min at end").
// Run the release build: build/release/bench/quorvane_live_path_bench
// QV_BENCH_PATH_ONLY=1 leaves the baseline and the loss count out (to profile the path alone).
// QV_BENCH_PERF_CTL=<fifo> writes "enable" to the fifo when the measured rounds start and
// "disable" when they end, so that `perf record -D -1 --control fifo:<fifo>` profiles the
// steady state only, not the start and the warm-up.
//
// Paced (BM_LivePathPaced/120 and /200): the stand-in offers rounds at a set rate in MB/s for
// 30 seconds (long enough that a deficit the link's and the buses' queues could hide for a few
// seconds overflows them), whatever the program takes; a round the link has no room for is
// the sonar's loss. Every ping offered is looked for in the files, per subsystem and channel; the loss is
// printed by name ("lost pings" must be 0, else the case fails).
//
// The stand-in's offer (BM_StandinOffer): the whole program fed by the sonar stand-in's own
// pinger, its side-scan subsystems and the sub-bottom pinging as fast as the link takes
// (2 x 16,384 samples), the stand-in's thread on other cores than the program: what the
// program took ("program took MB/s"), the stand-in's share of a core meanwhile, and what it
// makes per second of its own core ("offer MB/s"): "offer ratio" is the offer over what the
// program took in the same repetition, alone on its core, and its goal 3 (the stand-in can
// drive the program to its ceiling). Beside it, for comparison, the closed loop's rate of this
// run ("closed loop program MB/s", its feeder sharing the program's core) and the offer over
// it. Three runs; "_median" is the goal's figure.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bench/support/Cores.h"
#include "bench/support/ProgramMain.h"
#include "bench/support/RecordingProgram.h"
#include "bench/support/ThreadCpu.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessageHeader.h"
#include "platform/Clock.h"
#include "recording/processor/FlushWorker.h"
#include "display/views/WaterfallEngineBase.h"
#include "standins/sonar/SonarStandin.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "standins/track/PingClock.h"
#include "tests/recording/processor/OkdWalker.h"

namespace {

using namespace qv;
using bench::RecordingProgram;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSamples = 16384;
constexpr int kSceneRounds = 64;             // distinct pings made up front, sent in turn
constexpr int kRoundsPerIteration = 400;     // about 105 MB
constexpr std::size_t kLargestBacklog = 8u << 20;
constexpr int64_t kFlushIntervalBytes = 5'000'000;
constexpr double kGoalMBps = 120.0;
constexpr double kGoalRatio = 0.9;
constexpr uint8_t kSubsystems[] = {SubsystemSideScan0, SubsystemSideScan1, SubsystemSideScan2, SubsystemSubBottom};
constexpr double kPacedSeconds = 30.0;
// Warmed up as a program that has run for a while is: its heap grown, its files open and every
// waterfall's ring of traces full (each subsystem's views take a trace a round), so that what
// is measured is the steady state, not the first touch of the rings' memory.
constexpr int kWarmUpRounds = WaterfallEngineBase::kRingSize + 200;
constexpr double kOfferSeconds = 2.0;
constexpr double kGoalOfferRatio = 3.0;

// What the closed loop of this run measured (0: not run), for the stand-in's offer ratio.
double gProgramMBps = 0;

// The machine's load average over the last minute, as /proc/loadavg says; -1 unknown.
double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}
// The cores the process may use other than the one it is held to (all it may use when there is
// no other): the stand-in's own pinger runs there.
cpu_set_t gAllowedCores;
// The core the process is held to.
std::vector<int> gHeldCore;

// Tells a waiting profiler to start or stop sampling (see QV_BENCH_PERF_CTL above).
void perfControl(const char* command) {
    const char* fifo = std::getenv("QV_BENCH_PERF_CTL");
    if (fifo == nullptr) return;
    std::ofstream(fifo) << command << '\n';
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Lets the program's user-interface thread work while the caller waits.
void pumpEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// The whole program against the stand-ins, in a folder of its own.
class LivePath {
public:
    // The bench's own rounds, sent by this thread through the stand-in's port; or the
    // stand-in's own pinger, every subsystem as fast as the link takes, its thread on the cores
    // the program is not held to.
    enum class Feed { Rounds, StandinAsFastAsTheLinkTakes };

    explicit LivePath(Feed feed = Feed::Rounds)
        : folder_(std::filesystem::temp_directory_path() / ("qv-live-path-" + std::to_string(::getpid()))),
          sonar_(sonarOptions(feed)) {
        cpu_set_t held;
        sched_getaffinity(0, sizeof held, &held);
        if (feed == Feed::StandinAsFastAsTheLinkTakes) sched_setaffinity(0, sizeof gAllowedCores, &gAllowedCores);
        sonar_.start();
        sched_setaffinity(0, sizeof held, &held);
        live_ = std::make_unique<RecordingProgram>(folder_, sonar_);
        program_ = &live_->program();
        started_ = live_->started();
        makePings();
    }
    ~LivePath() {
        live_.reset();
        sonar_.stop();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    bool started() const { return started_; }
    const std::filesystem::path& folder() const { return folder_; }
    // Bytes the stand-in's own pinger has sent.
    uint64_t standinBytes() const {
        uint64_t bytes = 0;
        for (const auto& [subsystem, c] : sonar_.pingCounts()) bytes += c.bytes;
        return bytes;
    }

    // Waits for the links, the sonar's description and the recording; false when they do
    // not come.
    bool ready() {
        const auto t0 = Clock::now();
        while (secondsSince(t0) < 30) {
            pumpEvents();
            if (sonar_.connected(standin::SonarPort::Data) &&
                program_->storage().getStorageStatus().recordState == StorageStatus::kRecording &&
                program_->pingCounter().pingsWithPosition() > 0) {
                return true;
            }
            // A few pings: recording starts with the first, and the merge needs one to show a position.
            sendRound();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Sends one round (a ping of every subsystem), waiting while the link's queue is full.
    // The stand-in sends the round's prepared blocks as they are, as the baseline's sender
    // does: each is stamped with its ping number and time once the port let go of it.
    // Returns the bytes sent.
    int64_t sendRound() {
        int64_t bytes = 0;
        const int64_t now = platform::clock().wallUnixMs();
        for (std::shared_ptr<std::vector<uint8_t>>& block : rounds_[static_cast<size_t>(roundsSent_ % kSceneRounds)]) {
            while (!sonar_.waitForRoom(standin::SonarPort::Data, kLargestBacklog, 50)) {
            }
            while (block.use_count() > 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::atomic_thread_fence(std::memory_order_acquire);  // the port's last read of it came before
            SonarMessageHeader m;
            std::memcpy(&m, block->data(), sizeof m);
            m.sequence = static_cast<uint8_t>(roundsSent_);
            std::memcpy(block->data(), &m, sizeof m);
            SonarDataHeader h;
            h.readFrom(std::span(*block).subspan(kMessageHeaderSize));
            h.pingNumber = static_cast<uint32_t>(roundsSent_);
            standin::stampPingTime(h, now);
            h.writeTo(std::span(*block).subspan(kMessageHeaderSize));
            sonar_.send(standin::SonarPort::Data, std::shared_ptr<const std::vector<uint8_t>>(block));
            bytes += static_cast<int64_t>(block->size());
            ++messagesSent_[m.subsystem];
        }
        ++roundsSent_;
        return bytes;
    }

    uint64_t pingsSent() const { return static_cast<uint64_t>(roundsSent_) * std::size(kSubsystems); }
    int64_t roundsSent() const { return roundsSent_; }
    // Rounds a paced run offered while the link's queue was full (the sonar's loss).
    int64_t roundsDropped() const { return roundsDropped_; }
    int64_t roundBytes() const {
        int64_t bytes = 0;
        for (const auto& block : rounds_[0]) bytes += static_cast<int64_t>(block->size());
        return bytes;
    }

    // Offers rounds at `mbps` for `seconds` whatever the program takes (a round finding the
    // link's queue full is not sent: the sonar's loss), then waits until the recorder has taken
    // every round sent or has taken nothing more for two seconds. The rounds offered.
    int64_t runPaced(double mbps, double seconds) {
        const int64_t offered = static_cast<int64_t>(mbps * 1e6 * seconds / static_cast<double>(roundBytes()));
        const auto period = std::chrono::duration<double>(static_cast<double>(roundBytes()) / (mbps * 1e6));
        std::atomic<bool> done{false};
        std::thread feeder([&] {
            waitRecorded();
            const auto t0 = Clock::now();
            for (int64_t r = 0; r < offered; ++r) {
                std::this_thread::sleep_until(t0 + std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(r)));
                if (sonar_.outputBacklog(standin::SonarPort::Data) >= kLargestBacklog) {
                    ++roundsSent_;  // its ping numbers go by, as a sonar's do
                    ++roundsDropped_;
                    continue;
                }
                sendRound();
            }
            uint64_t last = 0;
            auto quietSince = Clock::now();
            while (pingsDone() < pingsSent() && secondsSince(quietSince) < 2) {
                const uint64_t now = pingsDone();
                if (now != last) quietSince = Clock::now();
                last = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            done.store(true);
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
        });
        while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        feeder.join();
        return offered;
    }
    // What became of the pings at the recorder, and its status, printed when a wait failed.
    void reportRecorder() const {
        const StorageDataProcessor::PingCounts c = program_->recordedPings();
        const StorageStatus s = program_->storage().getStorageStatus();
        std::printf("pings sent %llu: recorded %llu, before recording %llu, after %llu, not taken %llu, record error "
                    "%llu, left out behind the disk %llu; record state %d \"%s\"\n",
                    static_cast<unsigned long long>(pingsSent()), static_cast<unsigned long long>(c.recorded),
                    static_cast<unsigned long long>(c.beforeRecording), static_cast<unsigned long long>(c.afterRecording),
                    static_cast<unsigned long long>(c.notTaken), static_cast<unsigned long long>(c.recordError),
                    static_cast<unsigned long long>(c.diskBehind), s.recordState, s.statusText.c_str());
        std::fflush(stdout);
    }
    // The pings the recorder is done with: recorded, seen before the recording started (a
    // round ready() sends may reach the recorder before its first set is open, and is never
    // recorded), or left out (behind the disk, not taken, a record error). Counted as sent but
    // not as done, every wait after one ran out its minute; a ping left out is a loss, which
    // the loss count at the end finds missing from the files.
    uint64_t pingsDone() const {
        const StorageDataProcessor::PingCounts c = program_->recordedPings();
        return c.recorded + c.beforeRecording + c.diskBehind + c.notTaken + c.recordError;
    }
    // Waits until the recorder has taken every ping sent; false after a minute. Off the
    // user-interface thread: it only looks, once a millisecond.
    bool waitRecorded() {
        const auto t0 = Clock::now();
        while (secondsSince(t0) < 60) {
            if (pingsDone() >= pingsSent()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // One measured run, the stand-in fed from a thread of its own while this one, the
    // program's user-interface thread, runs the event loop: the rounds sent and recorded.
    // Seconds from the first send until the recorder took the last ping; negative on failure.
    double run(int rounds, int64_t& bytes) {
        std::atomic<bool> done{false};
        double seconds = -1;
        bytes = 0;
        std::thread feeder([&] {
            if (waitRecorded()) {
                const auto t0 = Clock::now();
                for (int r = 0; r < rounds; ++r) bytes += sendRound();
                if (waitRecorded()) seconds = secondsSince(t0);
            }
            done.store(true);
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);  // wakes the event loop
        });
        while (!done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        feeder.join();
        return seconds;
    }

    // The ping numbers in the files, per subsystem and channel.
    std::map<std::pair<uint8_t, uint8_t>, std::set<uint32_t>> recordedPings() const {
        std::map<std::pair<uint8_t, uint8_t>, std::set<uint32_t>> recorded;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "rec")) {
            if (entry.path().extension() != ".okd") continue;
            const std::vector<uint8_t> bytes = test::readBytes(entry.path().string());
            for (const test::WalkedRecord& r : test::walkOkd(bytes).records) {
                if (r.type != SonarDataMessage) continue;
                SonarDataHeader h{};
                h.readFrom(std::span(bytes).subspan(r.offset + kMessageHeaderSize, kSonarDataHeaderSize));
                recorded[{r.subsystem, r.channel}].insert(h.pingNumber);
            }
        }
        return recorded;
    }

    // Pings numbered first..last-1 of each subsystem and channel offered and in the files,
    // printed by name; the pings lost in all.
    int64_t reportLoss(benchmark::State& state, const char* run, int64_t first, int64_t last) const {
        const auto recorded = recordedPings();
        int64_t lost = 0;
        for (uint8_t s : kSubsystems) {
            for (uint8_t c : {uint8_t{0}, uint8_t{1}}) {
                int64_t got = 0;
                if (auto it = recorded.find({s, c}); it != recorded.end()) {
                    got = std::distance(it->second.lower_bound(static_cast<uint32_t>(first)),
                                        it->second.lower_bound(static_cast<uint32_t>(last)));
                }
                std::printf("%s: subsystem %3u channel %u: %lld pings offered, %lld recorded, %lld lost\n", run, s, c,
                            static_cast<long long>(last - first), static_cast<long long>(got),
                            static_cast<long long>(last - first - got));
                lost += last - first - got;
            }
        }
        std::fflush(stdout);
        state.counters["lost pings"] = static_cast<double>(lost);
        return lost;
    }

private:
    // A sonar of type 42, which system type 75 takes as it is.
    static standin::SonarStandinOptions sonarOptions(Feed feed) {
        if (feed == Feed::StandinAsFastAsTheLinkTakes)
            return bench::fullRateSonarOptions(kSubsystems, kSamples, kLargestBacklog);
        standin::SonarStandinOptions o;
        o.model.sonarType = 42;
        return o;
    }

    // Pings of the survey at successive times, two sides of 16,384 samples each (the sub-bottom
    // trace as long, on two channels).
    void makePings() {
        standin::SceneSettings s;
        s.survey = true;
        s.sideScanSamples = kSamples;
        s.subBottomSamples = kSamples;
        const standin::SeafloorScene scene(s);
        const int64_t start = s.track.epochUnixMs + 290'000;
        for (int r = 0; r < kSceneRounds; ++r) {
            const standin::PingStamp stamp{static_cast<uint32_t>(r), start + r * 100};
            std::vector<std::shared_ptr<std::vector<uint8_t>>> round;
            for (uint8_t subsystem : kSubsystems) {
                for (uint8_t channel : {uint8_t{0}, uint8_t{1}}) {
                    const SonarMessagePtr m = subsystem == SubsystemSubBottom ? scene.subBottomPing(stamp, channel)
                                                                             : scene.sideScanPing(stamp, subsystem, channel);
                    const auto wire = m->wireBytes();
                    round.push_back(std::make_shared<std::vector<uint8_t>>(wire.begin(), wire.end()));
                }
            }
            rounds_[static_cast<size_t>(r)] = std::move(round);
        }
    }

    std::filesystem::path folder_;
    standin::SonarStandin sonar_;
    std::unique_ptr<RecordingProgram> live_;
    Program* program_ = nullptr;
    bool started_ = false;
    std::array<std::vector<std::shared_ptr<std::vector<uint8_t>>>, kSceneRounds> rounds_;
    int64_t roundsSent_ = 0;
    int64_t roundsDropped_ = 0;
    std::array<uint64_t, 256> messagesSent_{};
};

// The baseline: `bytes` sent over a loopback socket by another thread, read and written to a
// file in `folder` with fdatasync after every 5,000,000 bytes. Seconds, or a negative number
// when it failed.
double socketToFile(const std::filesystem::path& folder, const std::vector<uint8_t>& block, int64_t bytes) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(listener);
        return -1;
    }
    const std::string path = (folder / "baseline.okd").string();
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto t0 = Clock::now();
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            int64_t left = bytes;
            while (left > 0) {
                const auto n = ::send(fd, block.data(), static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(block.size()))), MSG_NOSIGNAL);
                if (n <= 0) break;
                left -= n;
            }
        }
        ::close(fd);
    });
    const int conn = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    std::vector<uint8_t> buffer(256 * 1024);
    int64_t written = 0, flushed = 0;
    bool ok = conn >= 0 && out >= 0;
    // The recorder's flushes run on a thread of their own, the writes going on meanwhile; the
    // run ends with the last byte written, as the program's ends with the last ping recorded.
    auto flusher = std::make_unique<FlushWorker>();
    while (ok && written < bytes) {
        const ssize_t n = ::recv(conn, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
            ok = w > 0;
            if (ok) done += w;
        }
        written += n;
        if (flushed + kFlushIntervalBytes < written) {
            flushed = written;
            flusher->handFlushOf(out);
        }
    }
    // A failed write (a full disk) leaves the sender blocked on a full socket: it must see
    // the connection end before it can be joined.
    if (conn >= 0) ::shutdown(conn, SHUT_RDWR);
    sender.join();
    const double seconds = secondsSince(t0);
    flusher.reset();
    if (conn >= 0) ::close(conn);
    ::close(listener);
    if (out >= 0) ::close(out);
    std::filesystem::remove(path);
    return ok && written == bytes ? seconds : -1;
}

void BM_LivePath(benchmark::State& state) {
    state.counters["load 1 min"] = loadAverage();
    const bench::CoreWatch watch(gHeldCore);
    LivePath path;
    if (!path.started() || !path.ready()) {
        state.SkipWithError("the program did not start, connect and record");
        return;
    }
    const bool pathOnly = std::getenv("QV_BENCH_PATH_ONLY") != nullptr;
    int64_t warmUp = 0;
    path.run(kWarmUpRounds, warmUp);
    const int64_t firstMeasured = path.roundsSent();
    perfControl("enable");
    // The same number of bytes for the baseline.
    std::vector<uint8_t> block;
    double seconds = 0, baselineSeconds = 0;
    int64_t bytes = 0;
    uint64_t pings = 0;
    // Each iteration's ratio (the same bytes through the program and the baseline, one right
    // after the other): their median stands up better to the other work of a shared machine.
    std::vector<double> iterationRatios;
    for (auto _ : state) {
        const uint64_t before = path.pingsSent();
        int64_t sent = 0;
        const double s = path.run(kRoundsPerIteration, sent);
        if (s < 0) {
            path.reportRecorder();
            state.SkipWithError("pings were not recorded");
            break;
        }
        state.SetIterationTime(s);
        seconds += s;
        bytes += sent;
        pings += path.pingsSent() - before;
        if (block.size() != static_cast<size_t>(sent / kRoundsPerIteration)) {
            block.assign(static_cast<size_t>(sent / kRoundsPerIteration), 0x5A);
        }
        const double b = pathOnly ? 1.0 : socketToFile(path.folder(), block, sent);
        if (b < 0) {
            state.SkipWithError("the baseline failed");
            break;
        }
        baselineSeconds += b;
        if (!pathOnly) iterationRatios.push_back(b / s);
    }
    perfControl("disable");
    if (seconds <= 0 || baselineSeconds <= 0) return;
    const double rate = static_cast<double>(bytes) / seconds / 1e6;
    const double baseline = static_cast<double>(bytes) / baselineSeconds / 1e6;
    state.counters["MB/s"] = rate;
    state.counters["pings/s"] = static_cast<double>(pings) / seconds;
    state.counters["baseline MB/s"] = baseline;
    state.counters["ratio to baseline"] = rate / baseline;
    if (!iterationRatios.empty()) {
        std::sort(iterationRatios.begin(), iterationRatios.end());
        const size_t n = iterationRatios.size();
        state.counters["median ratio"] = n % 2 ? iterationRatios[n / 2] : (iterationRatios[n / 2 - 1] + iterationRatios[n / 2]) / 2;
    }
    state.counters["goal MB/s"] = kGoalMBps;
    state.counters["goal ratio"] = kGoalRatio;
    gProgramMBps = rate;
    state.counters["load 1 min at end"] = loadAverage();
    state.counters["others on the core %"] = 100 * watch.othersShare();
    if (!pathOnly) path.reportLoss(state, "closed loop", firstMeasured, path.roundsSent());
}
BENCHMARK(BM_LivePath)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(5);

// The stand-in offers a set rate (MB/s, the argument) for kPacedSeconds; nothing may be lost.
void BM_LivePathPaced(benchmark::State& state) {
    state.counters["load 1 min"] = loadAverage();
    const bench::CoreWatch watch(gHeldCore);
    LivePath path;
    if (!path.started() || !path.ready()) {
        state.SkipWithError("the program did not start, connect and record");
        return;
    }
    const double mbps = static_cast<double>(state.range(0));
    int64_t warmUp = 0;
    path.run(kWarmUpRounds, warmUp);
    int64_t lost = 0;
    for (auto _ : state) {
        const int64_t first = path.roundsSent();
        const auto t0 = Clock::now();
        const int64_t offered = path.runPaced(mbps, kPacedSeconds);
        state.SetIterationTime(secondsSince(t0));
        const std::string run = "paced " + std::to_string(state.range(0)) + " MB/s";
        lost += path.reportLoss(state, run.c_str(), first, first + offered);
        state.counters["offered MB/s"] = mbps;
        state.counters["rounds the link had no room for"] = static_cast<double>(path.roundsDropped());
        state.counters["offered pings"] = static_cast<double>(offered * static_cast<int64_t>(std::size(kSubsystems)));
    }
    state.counters["lost pings"] = static_cast<double>(lost);
    state.counters["load 1 min at end"] = loadAverage();
    const double others = 100 * watch.othersShare();
    state.counters["others on the core %"] = others;
    // Said here too: a case that fails prints no counters.
    std::printf("paced %lld MB/s: other processes took %.1f%% of the core meanwhile\n",
                static_cast<long long>(state.range(0)), others);
    std::fflush(stdout);
    if (lost > 0) state.SkipWithError("pings were lost at the offered rate");
}
BENCHMARK(BM_LivePathPaced)->Arg(120)->Arg(200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// CPU seconds of this process's threads of the given name.
double threadCpuSeconds(const std::string& wanted) {
    return bench::threadCpuSeconds([&](const std::string& name, long) { return name == wanted; });
}

// What the stand-in offers: the program fed by the stand-in's own pinger as fast as the link
// takes; what the stand-in makes per second of its own core.
void BM_StandinOffer(benchmark::State& state) {
    state.counters["load 1 min"] = loadAverage();
    // The stand-in's pinger runs on other cores: its time is not the process's on the core.
    const bench::CoreWatch watch(gHeldCore, [] { return bench::CoreWatch::processCpuSeconds() - threadCpuSeconds("SONAR_STANDIN"); });
    LivePath path(LivePath::Feed::StandinAsFastAsTheLinkTakes);
    if (!path.started() || !path.ready()) {
        state.SkipWithError("the program did not start, connect and record");
        return;
    }
    uint64_t bytes = 0;
    double seconds = 0, standinCpu = 0;
    for (auto _ : state) {
        const uint64_t before = path.standinBytes();
        const double cpuBefore = threadCpuSeconds("SONAR_STANDIN");
        const auto t0 = Clock::now();
        while (secondsSince(t0) < kOfferSeconds) {
            pumpEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const double s = secondsSince(t0);
        state.SetIterationTime(s);
        seconds += s;
        standinCpu += threadCpuSeconds("SONAR_STANDIN") - cpuBefore;
        bytes += path.standinBytes() - before;
    }
    if (seconds <= 0 || standinCpu <= 0 || bytes == 0) {
        state.SkipWithError("the stand-in sent nothing");
        return;
    }
    const double took = static_cast<double>(bytes) / seconds / 1e6;
    const double offer = static_cast<double>(bytes) / standinCpu / 1e6;
    state.counters["program took MB/s"] = took;
    state.counters["stand-in cores"] = standinCpu / seconds;
    state.counters["offer MB/s"] = offer;
    // The goal's ratio is taken against what the program took in this same repetition, alone
    // on its core (the stand-in runs on other cores): the closed loop's rate is lower, since
    // its feeder shares the program's core, and would flatter the offer.
    state.counters["offer ratio"] = offer / took;
    if (gProgramMBps > 0) {
        state.counters["closed loop program MB/s"] = gProgramMBps;
        state.counters["offer over closed loop"] = offer / gProgramMBps;
    }
    state.counters["goal ratio"] = kGoalOfferRatio;
    state.counters["load 1 min at end"] = loadAverage();
    state.counters["others on the core %"] = 100 * watch.othersShare();
}
BENCHMARK(BM_StandinOffer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2)->Repetitions(3);

// The whole process on one core, the idlest it may use (or QV_BENCH_CPU's): every thread made
// from here on inherits it.
void pinToOneCore() {
    std::vector<int> allowed;
    gHeldCore = bench::holdToIdlestCores("the process", 1, "QV_BENCH_CPU", &allowed).numbers();
    std::vector<int> others;
    for (int c : allowed)
        if (std::find(gHeldCore.begin(), gHeldCore.end(), c) == gHeldCore.end()) others.push_back(c);
    gAllowedCores = bench::setOf(others.empty() ? allowed : others);
}

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::runProgramBenchmarks(argc, argv, "live-path-bench", pinToOneCore);
}
