// The whole engine path (assembly, altitude, angles, screening, bathymetry message) at the
// sonar's rate: the stand-in for Quorvane's side feeds the engine object 30 pings a second,
// each of 32 element messages of 3,334 I/Q samples (a 25 m range at 100 kHz element
// sampling), for 60 seconds (1,800 pings), the whole process held to four cores (the four it may
// use that were idlest just before, or the list in QV_BENCH_CPUS, e.g. "0-3"; the start says
// which, how busy they were, and when they are shared what ran there). Run with 1, 3 (the default) and 5 SNR
// improvement levels of the multipath suppression (/1, /3, /5); after the runs the costliest is
// named by what each cost ("engine ms a ping"), not by its number. Printed beside the sonar's
// need ("need msgs/s", 960, about 13 MB/s):
//  - "msgs/s per core": element messages per CPU-second the engine spent, the stand-in's CPU
//    (its serving thread and the feeding loop of this main thread) counted apart as "stand-in
//    cores";
//  - "process cores": every thread of the process over the run, the stand-in's included (what
//    a look at the process from outside sees);
//  - "engine ms a ping": the engine's CPU time per ping (the stand-in's apart);
//  - "cores for the need": the cores the whole process takes at that rate, at most 4 (goal);
//  - "queue-full drops": messages any queue refused (worker queues, output link);
//  - "p99 latency ms" and "max latency ms": from the last element of a ping sent to the
//    second BathymetryMessage of that ping received, each message's arrival taken by polling
//    every 0.2 ms (goal: below 500 ms);
//  - "others on held cores %": the share of the held cores' time other processes took during
//    the run (their busy time less this process's CPU time); near 0 on free cores.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "apps/sondrel/AngleProcessing.h"
#include "bench/support/Cores.h"
#include "bench/support/ThreadCpu.h"
#include "apps/sondrel/SondrelProgram.h"
#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileFiles.h"
#include "common/settings/ProfileSection.h"
#include "standins/enginepeer/EnginePeerStandin.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

// What a ping cost the engine at each number of SNR improvement levels run.
std::map<int64_t, double>& msPerPingByLevels() {
    static std::map<int64_t, double> costs;
    return costs;
}
using qv::standin::EnginePort;

constexpr double kPingsPerSecond = 30.0;
constexpr int kElements = 32;
constexpr double kNeedMessagesPerSecond = kPingsPerSecond * kElements;
constexpr int kSeconds = 60;
constexpr int kCores = 4;
constexpr int kDistinctPings = 30;  // made once, renumbered as they go out

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The stand-in's share: its serving thread and the main thread, which feeds it.
double standinCpuSeconds() {
    const long self = ::getpid();
    return qv::bench::threadCpuSeconds([self](const std::string& name, long tid) { return tid == self || name == "ENGINE_PEER"; });
}

// The cores the process is held to (the idlest kCores it may use, or QV_BENCH_CPUS), set once
// in main before the benchmarks run.
std::vector<int> gHeldCores;

// The wire bytes of one ping, renumbered.
std::vector<std::vector<uint8_t>> renumbered(const std::vector<std::vector<uint8_t>>& ping, uint32_t number) {
    std::vector<std::vector<uint8_t>> out = ping;
    for (auto& bytes : out) {
        bytes[9] = static_cast<uint8_t>(number & 0xFF);                      // sequence
        std::memcpy(bytes.data() + qv::kMessageHeaderSize + 8, &number, 4);  // pingNumber
    }
    return out;
}

void BM_EngineAtSonarRate(benchmark::State& state) {
    char folder[] = "/tmp/qv-engine-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    qv::standin::EnginePeerOptions peerOptions;
    peerOptions.parameters.SNRImprovementLevels = static_cast<int32_t>(state.range(0));
    qv::standin::EnginePeerStandin peer(peerOptions);
    if (!peer.start()) {
        state.SkipWithError("the stand-in did not start");
        return;
    }

    qv::standin::ElementSceneSettings scene;
    scene.altitude = 10.0;
    scene.samples = 3334;
    scene.sampleIntervalNs = 10'000;  // 100 kHz: 25 m
    std::vector<std::vector<std::vector<uint8_t>>> pings;
    {
        const qv::standin::ElementPingGenerator generator(scene);
        for (uint32_t p = 0; p < kDistinctPings; ++p) {
            std::vector<std::vector<uint8_t>> ping;
            for (const auto& m : generator.ping(p)) ping.emplace_back(m->wireBytes().begin(), m->wireBytes().end());
            pings.push_back(std::move(ping));
        }
    }

    qv::engine::SondrelProgram program(qv::engine::withAngleProcessing());
    program.profile().setConfigFolder(folder);
    const struct {
        const char* section;
        EnginePort port;
    } rows[] = {{"controlStatus", EnginePort::Control}, {"dataInput", EnginePort::Ping}, {"dataOutput", EnginePort::Results}};
    for (const auto& r : rows) qv::settings::ProfileSection(program.profile(), r.section).writeInt("Port", peer.port(r.port));
    program.start();
    const auto ready = Clock::now() + std::chrono::seconds(30);
    while (!program.records().assembler(6).parametersReceived.load() && Clock::now() < ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const int totalPings = static_cast<int>(kPingsPerSecond) * kSeconds;
    std::vector<Clock::time_point> lastElementIn(static_cast<size_t>(totalPings));
    std::vector<Clock::time_point> arrivals;  // of the i-th BathymetryMessage
    for (auto _ : state) {
        const qv::bench::CoreWatch watch(gHeldCores);
        const double cpuStart = cpuSeconds();
        const double standinStart = standinCpuSeconds();
        const auto start = Clock::now();
        int sent = 0;
        const auto period = std::chrono::duration<double>(1.0 / kPingsPerSecond);
        while (true) {
            const auto now = Clock::now();
            if (sent < totalPings && now >= start + std::chrono::duration_cast<Clock::duration>(period * sent)) {
                // Ping numbers from 1000 on, so none is taken for the one before.
                for (const auto& bytes : renumbered(pings[static_cast<size_t>(sent % kDistinctPings)], 1000u + sent)) {
                    peer.send(EnginePort::Ping, bytes);
                }
                lastElementIn[static_cast<size_t>(sent)] = Clock::now();
                ++sent;
            }
            const size_t count = peer.receivedCount(EnginePort::Results, qv::BathymetryMessage);
            while (arrivals.size() < count) arrivals.push_back(Clock::now());
            if (sent == totalPings && (arrivals.size() >= static_cast<size_t>(2 * totalPings) ||
                                       now > start + std::chrono::seconds(kSeconds + 10))) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double standinCpu = standinCpuSeconds() - standinStart;
        const double processCpu = cpuSeconds() - cpuStart;
        const double cpu = processCpu - standinCpu;

        // Latency of each ping whose two messages came back.
        std::map<uint32_t, std::vector<Clock::time_point>> outByPing;
        size_t index = 0;
        for (const auto& m : peer.received(EnginePort::Results)) {
            if (m.type() != qv::BathymetryMessage) continue;
            uint32_t number = 0;
            std::memcpy(&number, m.bytes.data() + qv::kMessageHeaderSize + 8, 4);
            if (index < arrivals.size() && number >= 1000) outByPing[number - 1000].push_back(arrivals[index]);
            ++index;
        }
        std::vector<double> latencies;
        for (const auto& [ping, times] : outByPing) {
            if (times.size() == 2 && ping < static_cast<uint32_t>(totalPings)) {
                latencies.push_back(std::chrono::duration<double, std::milli>(times[1] - lastElementIn[ping]).count());
            }
        }
        std::sort(latencies.begin(), latencies.end());
        uint32_t drops = 0;
        for (const auto& s : program.records().statistics) drops += s.queue.queueFull.load() + s.queue.noQueue.load();
        drops += program.links().states().link(qv::engine::EngineLinkKind::DataOutput).dropped.load();

        const double messages = static_cast<double>(sent) * kElements;
        state.counters["need msgs/s"] = kNeedMessagesPerSecond;
        state.counters["fed msgs/s"] = messages / wall;
        state.counters["msgs/s per core"] = messages / cpu;
        if (sent > 0) {
            const double msPerPing = 1000.0 * cpu / sent;
            state.counters["engine ms a ping"] = msPerPing;
            msPerPingByLevels()[state.range(0)] = msPerPing;
        }
        state.counters["process cores"] = processCpu / wall;
        state.counters["cores for the need"] = kNeedMessagesPerSecond / (messages / processCpu);
        state.counters["stand-in cores"] = standinCpu / wall;
        state.counters["goal cores"] = kCores;
        state.counters["queue-full drops"] = drops;
        state.counters["pings answered"] = static_cast<double>(latencies.size());
        state.counters["pings sent"] = sent;
        // What other processes took of the held cores meanwhile: the cores are free when it is
        // near 0.
        state.counters["others on held cores %"] = 100 * watch.othersShare();
        if (!latencies.empty()) {
            state.counters["p99 latency ms"] = latencies[static_cast<size_t>(0.99 * double(latencies.size() - 1))];
            state.counters["max latency ms"] = latencies.back();
        }
    }
    program.shutdown();
    peer.stop();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_EngineAtSonarRate)->Arg(1)->Arg(3)->Arg(5)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gHeldCores = qv::bench::holdToIdlestCores("the process", kCores, "QV_BENCH_CPUS").numbers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto& costs = msPerPingByLevels();
    if (costs.size() > 1) {
        const auto costliest =
            std::max_element(costs.begin(), costs.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        std::printf("costliest multipath suppression: %lld SNR improvement levels, %.1f engine ms a ping (",
                    static_cast<long long>(costliest->first), costliest->second);
        const char* separator = "";
        for (const auto& [levels, ms] : costs) {
            std::printf("%s%lld levels %.1f", separator, static_cast<long long>(levels), ms);
            separator = ", ";
        }
        std::printf(")\n");
    }
    return 0;
}
