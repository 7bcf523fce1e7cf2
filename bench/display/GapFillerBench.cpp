// Cost of filling the nadir gap of one ping: a side-scan ping's header, then the port and
// starboard BathymetryMessages of 1000 soundings each (a seabed 20 m down with a few
// ridges, out to about 60 m across) at the default 0.05 m grid, through the gap filler's
// process as the displayBus worker calls it, up to the two synthetic pings it posts. Beside
// it the baseline: copying those two messages out of cache with memcpy. Prints "pings/s",
// "memcpy pings/s", their ratio "memcpy x" and the need: ten times a bathymetric ping rate
// of 30 pings a second.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/engineresults/BathymetryMessage.h"
#include "common/messages/MessageTypes.h"
#include "core/bus/MessageProcessor.h"
#include "display/dataproc/DataProcessorServices.h"
#include "display/gapfill/GapFillerDataProcessor.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr double kNeedPingsPerSecond = 10 * 30.0;
constexpr uint32_t kSoundings = 1000;
constexpr uint32_t kSamples = 8000;  // 8000 samples at 20 us and 1500 m/s reach 120 m
constexpr uint32_t kPing = 77;

struct On : BathyParameterSource {
    uint16_t processingMode() override { return 1; }
    BathyProcessingLimits limits() override { return {}; }
};

SonarMessagePtr sideScanPing() {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + 2 * kSamples, CommandReply);
    m->header.subsystem = SubsystemSideScan0;
    SonarDataHeader h{};
    h.pingNumber = kPing;
    h.setFullSampleCount(kSamples);
    h.setSampleIntervalNs(20000);
    h.coordinateUnits = CoordinatesGeographic;
    h.latitudeOrY = 48 * 600000;
    h.longitudeOrX = 11 * 600000;
    h.validityFlags = ValidPosition;
    h.writeTo(m->body());
    return m;
}

SonarMessagePtr side(uint8_t which) {
    BathymetryHead head;
    head.pingNumber = kPing;
    head.sampleRate = 50000;
    head.secondsPerSampleIndex = 2e-5f;
    head.degreesPerAngleUnit = 0.01f;
    std::vector<BathymetrySounding> s(kSoundings);
    for (uint32_t i = 0; i < kSoundings; ++i) {
        const double angle = 72.0 * i / kSoundings;
        const double across = 20.0 * std::tan(angle * 0.017453292519943295);
        const double depth = 20.0 - 1.5 * std::sin(across / 3.0);
        const double range = std::hypot(across, depth);
        s[i].sampleIndex = static_cast<uint16_t>(std::lround(range / 750.0 / 2e-5));
        s[i].angle = static_cast<int16_t>(std::lround(std::atan2(across, depth) / 0.017453292519943295 * 100));
    }
    return makeBathymetryMessage(head, s, SubsystemBathyChannel0, which);
}

void BM_FillGap(benchmark::State& state) {
    MessageProcessor bus("displayBus");
    bus.start(16, MessageProcessor::WorkerMode::Manual);
    On on;
    GapFillerDataProcessor filler(bus, &on);
    filler.init(2);
    filler.setManualAltitude(10.0);
    const SonarMessagePtr ping = sideScanPing();
    const SonarMessagePtr starboard = side(1), port = side(0);

    // The baseline copies two messages of the posted size from a pool far larger than the
    // caches.
    const size_t messageBytes = kMessageHeaderSize + kSonarDataHeaderSize + 2 * kSamples;
    std::vector<uint8_t> pool(64u << 20), out(2 * messageBytes);
    const size_t slots = pool.size() / (2 * messageBytes);
    size_t slot = 0;

    double fillSeconds = 0, copySeconds = 0;
    int64_t posted = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        filler.process(ping.get(), MessageSourceSonarData, 0);
        filler.process(starboard.get(), MessageSourceBathyEngine, 0);
        filler.process(port.get(), MessageSourceBathyEngine, 0);
        fillSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        posted += bus.queueLength();
        while (bus.queueLength() > 0) bus.step();

        t0 = Clock::now();
        std::memcpy(out.data(), pool.data() + slot * 2 * messageBytes, 2 * messageBytes);
        benchmark::DoNotOptimize(out.data());
        copySeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        slot = (slot + 1) % slots;
    }
    if (posted != 2 * state.iterations()) state.SkipWithError("the gap filler did not post two pings per ping");
    const double pingsPerSecond = static_cast<double>(state.iterations()) / fillSeconds;
    const double copiesPerSecond = static_cast<double>(state.iterations()) / copySeconds;
    state.counters["pings/s"] = pingsPerSecond;
    state.counters["memcpy pings/s"] = copiesPerSecond;
    state.counters["memcpy x"] = copiesPerSecond / pingsPerSecond;
    state.counters["need pings/s"] = kNeedPingsPerSecond;
    state.counters["margin x"] = pingsPerSecond / kNeedPingsPerSecond;
}
BENCHMARK(BM_FillGap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
