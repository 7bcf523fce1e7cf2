// A 1000-ping target of 2000 samples from the TargetData stand-in, over loopback, through
// the receive link, the dialog queue and the dispatch, to a stored candidate file, in MB/s of
// the file ("bytes_per_second"); beside it a plain write of the same number of bytes into the
// same folder with the same durability (written, synced, renamed into place).

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "targets/link/DialogQueue.h"
#include "targets/link/TargetDispatch.h"
#include "targets/link/TopsideReceive.h"
#include "tests/support/TargetDataStandin.h"

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps two bench processes running at once out of each other's files.
// Both benchmarks use this folder and remove it when they finish, so each call creates it again if
// needed.
fs::path benchFolder() {
    auto p = fs::temp_directory_path() / ("qv-targets-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

qv::test::ScriptedTarget bigTarget() {
    qv::test::ScriptedTarget t;
    t.pings = 1000;
    t.samples = 2000;
    t.markedIndex = 500;
    return t;
}

// Counts only the arrivals reported as stored. The target handed over is dropped when the call
// returns, so targets do not pile up in memory over the iterations.
struct CountingHost : qv::glimmark::TargetDispatchHost {
    int arrived = 0;
    void targetStarted(const qv::glimmark::target&) override {}
    void targetArrived(std::unique_ptr<qv::glimmark::target>, bool stored) override { arrived += stored ? 1 : 0; }
    void targetOpened(std::unique_ptr<qv::glimmark::target>) override {}
};

// Carries the candidate's size from the first benchmark to the second, so that both write the same
// amount. It stays 0 when the first has not run to a stored file.
int64_t candidateBytes = 0;

void BM_TargetFromStandinToCandidate(benchmark::State& state) {
    const fs::path folder = benchFolder();
    qv::test::TargetDataStandin standin;
    if (!standin.start()) {
        state.SkipWithError("stand-in did not start");
        return;
    }
    const std::string ini = (folder / "target.ini").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before settings.load and the receive link are given its path.
    std::ofstream(ini) << "[MAIN]\nPort=" << standin.port() << "\ncandidatePath=" << folder.string() << "\n";
    qv::glimmark::MainSettings settings;
    settings.load(ini);
    auto queue = qv::glimmark::DialogQueue::create();
    CountingHost host;
    qv::glimmark::TargetDispatch dispatch(settings, ini, host, nullptr);
    qv::glimmark::TopsideReceive receive(ini, *queue);
    receive.startTopsideReceive();
    const auto script = bigTarget();
    for (auto _ : state) {
        const int before = host.arrived;
        standin.send(script);
        while (host.arrived == before) {
            // The queue is waited on only after a step that returns 0; while steps report work,
            // the loop goes straight on to the next.
            if (dispatch.step(queue->queue()) == 0) queue->queue().wait(1);
        }
        // Measuring and deleting the file stay outside the timing. The deletion also leaves the
        // folder without candidates for the next iteration.
        state.PauseTiming();
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".cdt") {
                candidateBytes = static_cast<int64_t>(fs::file_size(e.path()));
                fs::remove(e.path());
            }
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * candidateBytes);
    receive.stopTopsideReceive();
    receive.join(5'000);
    fs::remove_all(folder);
}

void BM_PlainDurableWrite(benchmark::State& state) {
    const fs::path folder = benchFolder();
    // With no size from the first benchmark, for instance when a filter leaves it out, 4,000,000
    // bytes are written instead.
    const int64_t size = candidateBytes > 0 ? candidateBytes : 4'000'000;
    const std::vector<uint8_t> bytes(static_cast<size_t>(size), 0x5A);
    const std::string temp = (folder / "plain.partial").string();
    const std::string path = (folder / "plain.cdt").string();
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write counts as a failure too, since the rate below assumes the full size for
        // each iteration.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            state.SkipWithError("write failed");
            break;
        }
        ::fsync(fd);
        ::close(fd);
        ::rename(temp.c_str(), path.c_str());
        state.PauseTiming();
        // Without this, every rename after the first would replace an existing file instead of
        // adding a new name.
        fs::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    fs::remove_all(folder);
}

// Real time is used because much of the work is waiting or runs outside the benchmark's thread,
// which its CPU time would miss. This benchmark is registered first so that candidateBytes is set
// before the plain write reads it.
BENCHMARK(BM_TargetFromStandinToCandidate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainDurableWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
