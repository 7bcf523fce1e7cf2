// Worker 0's path for one interferometric ping: assembly of 32 element messages of 3,334
// samples, stamping, altitude detection and the hand-off to an angle worker. Worker 0 is
// serial, so it alone must keep up with the sonar: 30 pings a second, 960 element messages.
// Printed beside that need and beside a memcpy of the same bytes, with both ratios. Run the
// release build: build/release/bench/engine_worker0_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "common/messages/SonarDataHeader.h"
#include "engine/processing/PingAssembler.h"
#include "standins/sonar/elements/ElementPingGenerator.h"

namespace {

using namespace qv;
using namespace qv::engine;
using Clock = std::chrono::steady_clock;

constexpr double kNeededMessagesPerSecond = 960.0;
constexpr int kPingsPrepared = 8;

class Discard final : public EngineOutput {
public:
    int postEngineOutput(SonarMessagePtr) override { return 0; }
};

ProcessingParameterBlock parameters() {
    ProcessingParameterBlock b{};
    b.Processing = 1;
    b.PortInstallAngle = b.StbdInstallAngle = 30.0f;
    b.maxProcessRange = 100.0f;
    b.MinProcessingRange = 0.5f;
    b.PortElementSpacing = b.StbdElementSpacing = 0.00315f;
    b.PortArrayElements = b.StbdArrayElements = 16;
    b.BoxcarFilterLength = 0.2f;
    b.AltitudeDataSource = 3;
    return b;
}

void BM_Worker0Ping(benchmark::State& state) {
    EngineRecords records;
    WorkerPool workers(records);
    for (int k = 0; k < kWorkerCount; ++k) workers.worker(k).createQueue();
    Discard output;
    SituationState situation(output);
    PingAssembler assembler(0, records, workers, situation, output);
    const ProcessingParameterBlock b = parameters();
    records.channelParameters(0)->block.set(b);
    records.assembler(0).setParameters(b);

    standin::ElementSceneSettings scene;
    scene.altitude = 30.0;
    scene.snrDb = 25.0;
    std::vector<std::vector<SonarMessagePtr>> pings;
    for (uint32_t p = 0; p < kPingsPrepared; ++p) pings.push_back(standin::ElementPingGenerator(scene).ping(p));
    const size_t messagesPerPing = pings[0].size();
    const size_t bytesPerPing = messagesPerPing * pings[0][0]->wireBytes().size();
    std::vector<uint8_t> copyTarget(bytesPerPing);

    double pathSeconds = 0, copySeconds = 0;
    uint32_t number = 0;
    for (auto _ : state) {
        // Fresh copies, as the data input link makes them (outside the timed path).
        std::vector<SonarMessagePtr> messages;
        for (const auto& m : pings[number % kPingsPrepared]) {
            messages.push_back(copyMessage(*m));
            sonarDataHeader(*messages.back())->pingNumber = number;
        }
        ++number;
        const auto t0 = Clock::now();
        for (auto& m : messages) assembler.process(m, 0);
        const auto t1 = Clock::now();
        // The baseline: the same bytes copied once.
        size_t at = 0;
        for (const auto& m : pings[number % kPingsPrepared]) {
            const auto bytes = m->wireBytes();
            std::memcpy(copyTarget.data() + at, bytes.data(), bytes.size());
            at += bytes.size();
        }
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        pathSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        for (int k = 1; k <= 6; ++k) workers.worker(k).discardQueued();
    }
    const double messages = static_cast<double>(state.iterations() * messagesPerPing);
    state.counters["messages/s"] = messages / pathSeconds;
    state.counters["needed messages/s"] = kNeededMessagesPerSecond;
    state.counters["margin x"] = messages / pathSeconds / kNeededMessagesPerSecond;
    state.counters["memcpy messages/s"] = messages / copySeconds;
    state.counters["path/memcpy time x"] = pathSeconds / copySeconds;
    state.counters["altitude m"] = records.statistics[0].currentAltitude.load();
    state.SetItemsProcessed(static_cast<int64_t>(messages));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesPerPing));
    state.SetLabel("32 element messages of 3,334 samples per ping");
}
BENCHMARK(BM_Worker0Ping)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
