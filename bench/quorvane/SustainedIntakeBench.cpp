// Where the whole program's intake stops at full rate, and why: the complete `quorvane` (system
// type 75, its windows on the offscreen platform) fed by the sonar stand-in's own pinger as fast
// as the link takes (side-scan subsystems 20, 21 and 22 and the two-channel sub-bottom trace,
// 2 x 16,384 samples each) over loopback, the GNSS stand-in writing ten fixes a second, and the
// recorder writing ".okd" files with its syncs (fdatasync after every 5,000,000 bytes on its
// flush thread) into a temporary folder. Nothing is pinned: every thread may take a core of
// its own, so what holds the intake back is what the threads wait for, not a shared core.
//
// Each iteration starts a program, lets it run for kWarmUpSeconds and then measures for
// kWindowSeconds: the bytes that reached the record files ("recorded MB/s", the sustained
// intake with syncs) and what the link took ("link MB/s"; more than recorded while the
// recorder's queue fills or leaves pings out, "pings left out behind the disk"). Then, the
// program gone, the baseline writes the same bytes into the same folder in calls of 256 KB with
// the same syncs (fdatasync after every 5,000,000 bytes, handed to a flush thread of the
// recorder's kind): "baseline MB/s", and "ratio to baseline" (recorded over baseline).
//
// Where each stage spends the window:
//  - "flush thread in sync": the recorder's flush thread inside fdatasync (its own counters);
//  - "recorder waiting for the hand-over": the recorder's thread waiting to hand a flush over
//    while the one before is still syncing (its own counters);
//  - "<thread> on a core": each named stage's CPU time over the window (the socket thread's
//    rest is its wait in poll), and "busiest thread on a core", the largest of any thread of
//    the program (the stand-ins' threads, which feed it, are left out of that one).
// The ceiling is the disk's sync when the flush thread syncs most of the window, the ratio to
// the baseline (which is nothing but the writes and the syncs) is near 1, and no thread is near
// a whole core; the last line of each iteration says which it was.
//
// Five iterations; every figure is printed as the median with its range ("min", "max"), and
// the machine's load beside them ("load 1 min" at the start, "load 1 min at end").
// Run the release build: build/release/bench/quorvane_sustained_intake_bench

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/quorvane/Program.h"
#include "bench/support/ProgramMain.h"
#include "bench/support/RecordingProgram.h"
#include "bench/support/Spread.h"
#include "bench/support/ThreadCpu.h"
#include "common/messages/MessageTypes.h"
#include "recording/processor/FileSetWriter.h"
#include "recording/processor/FlushWorker.h"
#include "standins/sonar/SonarStandin.h"

namespace {

using namespace qv;
using bench::RecordingProgram;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSamples = 16384;
constexpr std::size_t kLargestBacklog = 8u << 20;
constexpr double kWarmUpSeconds = 3.0;
constexpr double kWindowSeconds = 4.0;
constexpr std::size_t kBaselineCall = RecordFileSet::kHeldBytes;
constexpr uint8_t kSubsystems[] = {SubsystemSideScan0, SubsystemSideScan1, SubsystemSideScan2, SubsystemSubBottom};
// The stages whose share of a core is printed by name: thread name, label.
constexpr std::pair<const char*, const char*> kStages[] = {
    {"SOCKET_MGR_0", "socket thread"},
    {"sonarInputBus", "sonarInputBus"},
    {"displayBus", "displayBus"},
    {"RECORDER", "recorder thread"},
    {"RECORD_FLUSH", "flush thread"},
    {"SONAR_STANDIN", "sonar stand-in"},
};

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// CPU seconds of every thread of this process, by name (threads of one name added up).
std::map<std::string, double> cpuByThread() {
    std::set<std::string> names;
    bench::threadCpuSeconds([&](const std::string& name, long) {
        names.insert(name);
        return false;
    });
    std::map<std::string, double> seconds;
    for (const std::string& wanted : names) {
        seconds[wanted] = bench::threadCpuSeconds([&](const std::string& name, long) { return name == wanted; });
    }
    return seconds;
}

// Runs the program's user-interface thread's event loop for a while (waiting for its events,
// so that this thread takes no more of a core than the program's own would).
void runEventsFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Bytes of the record files in the folder.
int64_t recordedBytes(const std::filesystem::path& folder) {
    int64_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".okd") bytes += static_cast<int64_t>(entry.file_size(ec));
    }
    return bytes;
}

// The program recording what the stand-in's pinger sends as fast as the link takes, in a folder
// of its own.
class FullRateProgram {
public:
    explicit FullRateProgram(const std::filesystem::path& folder) : folder_(folder), sonar_(sonarOptions()) {
        sonar_.start();
        live_ = std::make_unique<RecordingProgram>(folder_, sonar_);
        program_ = &live_->program();
        started_ = live_->started();
    }
    ~FullRateProgram() {
        live_.reset();
        sonar_.stop();
    }

    // Waits for the link and the recording; false when they do not come.
    bool ready() {
        const auto t0 = Clock::now();
        while (started_ && secondsSince(t0) < 30) {
            runEventsFor(0.02);
            if (sonar_.connected(standin::SonarPort::Data) &&
                program_->storage().getStorageStatus().recordState == StorageStatus::kRecording &&
                program_->recordedPings().recorded > 0) {
                return true;
            }
        }
        return false;
    }

    uint64_t linkBytes() const {
        uint64_t bytes = 0;
        for (const auto& [subsystem, c] : sonar_.pingCounts()) bytes += c.bytes;
        return bytes;
    }
    uint64_t pingsBehind() const { return program_->recordedPings().diskBehind; }
    FlushWorker::Waits flushWaits() const { return program_->recorderFlushWaits(); }
    // Deletes the record files the program has closed (all but the newest), so that a long run
    // keeps to a little of the disk; the bytes deleted.
    int64_t deleteClosedFiles() const {
        std::vector<std::filesystem::directory_entry> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "rec")) {
            if (entry.path().extension() == ".okd") files.push_back(entry);
        }
        if (files.size() < 2) return 0;
        std::sort(files.begin(), files.end(),
                  [](const auto& a, const auto& b) { return a.last_write_time() < b.last_write_time(); });
        files.pop_back();
        int64_t bytes = 0;
        std::error_code ec;
        for (const auto& file : files) {
            bytes += static_cast<int64_t>(file.file_size(ec));
            std::filesystem::remove(file.path(), ec);
        }
        return bytes;
    }

private:
    static standin::SonarStandinOptions sonarOptions() {
        return bench::fullRateSonarOptions(kSubsystems, kSamples, kLargestBacklog);
    }

    std::filesystem::path folder_;
    standin::SonarStandin sonar_;
    std::unique_ptr<RecordingProgram> live_;
    Program* program_ = nullptr;
    bool started_ = false;
};

// The baseline: `bytes` written into a file in `folder` in calls of kBaselineCall bytes, with a
// flush to disk handed to a flush thread after every FileSetWriter::kFlushIntervalBytes, as the
// recorder does. Seconds until the last write returned (negative on failure), and the time its
// flush thread spent syncing.
double writeWithSyncs(const std::filesystem::path& folder, int64_t bytes, double& syncSeconds) {
    const std::string path = (folder / "baseline.okd").string();
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return -1;
    const std::vector<uint8_t> block(kBaselineCall, 0x5A);
    FlushWorker flusher;
    int64_t written = 0, flushed = 0;
    bool ok = true;
    const auto t0 = Clock::now();
    while (ok && written < bytes) {
        const auto n = static_cast<size_t>(std::min<int64_t>(bytes - written, static_cast<int64_t>(block.size())));
        for (size_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, block.data() + done, n - done);
            ok = w > 0;
            if (ok) done += static_cast<size_t>(w);
        }
        written += static_cast<int64_t>(n);
        if (flushed + FileSetWriter::kFlushIntervalBytes < written) {
            flushed = written;
            flusher.handFlushOf(out);
        }
    }
    const double seconds = secondsSince(t0);
    syncSeconds = static_cast<double>(flusher.waits().syncNs) / 1e9;
    flusher.waitIdle();
    ::close(out);
    std::filesystem::remove(path);
    return ok ? seconds : -1;
}

void BM_SustainedIntake(benchmark::State& state) {
    state.counters["load 1 min"] = bench::loadAverage();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qv-sustained-intake-" + std::to_string(::getpid()));
    std::map<std::string, std::vector<double>> figures;
    int iteration = 0;
    for (auto _ : state) {
        ++iteration;
        std::filesystem::remove_all(folder);
        int64_t recorded = 0;
        {
            FullRateProgram program(folder);
            if (!program.ready()) {
                state.SkipWithError("the program did not start, connect and record");
                break;
            }
            runEventsFor(kWarmUpSeconds);
            int64_t deleted = program.deleteClosedFiles();
            const int64_t filesBefore = recordedBytes(folder / "rec") + deleted;
            const uint64_t linkBefore = program.linkBytes();
            const uint64_t behindBefore = program.pingsBehind();
            // The counters are read right at the window's ends, the threads' CPU times (a slower
            // read) around them.
            const auto cpuBefore = cpuByThread();
            const FlushWorker::Waits wBefore = program.flushWaits();
            const auto t0 = Clock::now();
            // Closed files go every half second, so the window takes a few hundred MB of disk at
            // the most.
            while (secondsSince(t0) < kWindowSeconds) {
                runEventsFor(0.5);
                deleted += program.deleteClosedFiles();
            }
            const FlushWorker::Waits wAfter = program.flushWaits();
            const double seconds = secondsSince(t0);
            const auto cpuAfter = cpuByThread();
            recorded = recordedBytes(folder / "rec") + deleted - filesBefore;
            const double link = static_cast<double>(program.linkBytes() - linkBefore);
            figures["recorded MB/s"].push_back(static_cast<double>(recorded) / seconds / 1e6);
            figures["link MB/s"].push_back(link / seconds / 1e6);
            figures["pings left out behind the disk"].push_back(static_cast<double>(program.pingsBehind() - behindBefore));
            const double sync = static_cast<double>(wAfter.syncNs - wBefore.syncNs) / 1e9 / seconds;
            const double handOver = static_cast<double>(wAfter.handOverNs - wBefore.handOverNs) / 1e9 / seconds;
            figures["flush thread in sync"].push_back(sync);
            figures["recorder waiting for the hand-over"].push_back(handOver);
            std::string busiest;
            double most = 0;
            for (const auto& [name, cpu] : cpuAfter) {
                if (name.find("STANDIN") != std::string::npos) continue;  // the feeders are no part of it
                const auto before = cpuBefore.find(name);
                const double share = (cpu - (before == cpuBefore.end() ? 0.0 : before->second)) / seconds;
                if (share > most) {
                    most = share;
                    busiest = name;
                }
            }
            figures["busiest thread on a core"].push_back(most);
            for (const auto& [thread, label] : kStages) {
                const auto a = cpuAfter.find(thread);
                const auto b = cpuBefore.find(thread);
                if (a == cpuAfter.end() || b == cpuBefore.end()) continue;
                figures[std::string(label) + " on a core"].push_back((a->second - b->second) / seconds);
            }
            const bool disk = sync > 0.5 && most < 0.9;
            std::printf("iteration %d: %.0f MB/s recorded, flush thread in sync %.0f%% of the time, recorder waiting "
                        "for the hand-over %.0f%%, busiest program thread %s at %.0f%% of a core: the ceiling is %s\n",
                        iteration, static_cast<double>(recorded) / seconds / 1e6, sync * 100, handOver * 100,
                        busiest.c_str(), most * 100, disk ? "the disk's sync" : "not the disk's sync alone");
        }
        double baselineSync = 0;
        const double b = recorded > 0 ? writeWithSyncs(folder, recorded, baselineSync) : -1;
        std::filesystem::remove_all(folder);
        if (b <= 0) {
            state.SkipWithError("nothing recorded, or the baseline failed");
            break;
        }
        const double baseline = static_cast<double>(recorded) / b / 1e6;
        figures["baseline MB/s"].push_back(baseline);
        figures["baseline flush thread in sync"].push_back(baselineSync / b);
        figures["ratio to baseline"].push_back(figures["recorded MB/s"].back() / baseline);
        std::fflush(stdout);
    }
    for (const auto& [name, values] : figures) bench::setSpread(state, name, values);
    state.counters["load 1 min at end"] = bench::loadAverage();
}
BENCHMARK(BM_SustainedIntake)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return qv::bench::runProgramBenchmarks(argc, argv, "sustained-intake-bench", [] {});
}
