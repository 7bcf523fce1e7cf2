// Cost of one side-scan pair through the display channel processing (gain, TVG, direct
// path, bottom tracking, compression, display records), against the real-time budget of
// 30 pairs a second that the display kernels also use. Two cases: 2 x 16,384 samples of
// 16-bit magnitudes (format 0) and 2 x 500,000 complex samples (format 1, the longest trace
// the processing takes), each without and with the bottom tracker (tracking:0/1), whose
// first-return search grows with the samples per metre. Each prints "ms/pair" beside
// "budget ms/pair" and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "core/settings/GeneralSettings.h"
#include "display/processing/DisplayChannelProcessor.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/support/ProgramBasics.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr double kPairsPerSecond = 30.0;
constexpr double kBudgetMsPerPair = 1000.0 / kPairsPerSecond;
constexpr int kChannel = 2;

struct Pair {
    SonarMessagePtr port, stbd;
};

// The scene's pair; for format 1 every magnitude becomes a complex sample (0.6 v, 0.8 v).
Pair scenePair(uint32_t samples, double sampleRate, bool complex) {
    standin::SceneSettings s;
    s.sideScanSamples = samples;
    s.sideScanSampleRate = sampleRate;
    s.targets = {{0.0, -30.0, 10.0, 0.9}};
    const standin::SeafloorScene scene(s);
    auto side = [&](uint8_t channel) {
        SonarMessagePtr m = scene.sideScanPing(1, SubsystemSideScan0, channel);
        if (!complex) return m;
        SonarMessagePtr c = makeMessage(SonarDataMessage, kSonarDataHeaderSize + samples * 4, CommandReply);
        c->header = m->header;
        c->header.bodySize = kSonarDataHeaderSize + samples * 4;
        SonarDataHeader h = *sonarDataHeader(*m);
        h.dataFormat = 1;
        h.writeTo(c->body());
        const uint8_t* in = m->body().data() + kSonarDataHeaderSize;
        uint8_t* out = c->body().data() + kSonarDataHeaderSize;
        for (uint32_t i = 0; i < samples; ++i) {
            int16_t v;
            std::memcpy(&v, in + 2 * i, 2);
            const int16_t iq[2] = {static_cast<int16_t>(v * 0.6), static_cast<int16_t>(v * 0.8)};
            std::memcpy(out + 4 * i, iq, 4);
        }
        return c;
    };
    return {side(0), side(1)};
}

void runPair(benchmark::State& state, uint32_t samples, double sampleRate, bool complex,
             bool tracking) {
    test::ProgramBasics basics;
    GeneralSettings& general = basics.general;
    general.changeCount = 1;  // taken as loaded: the benchmark reads no profile
    general.WaterSoundSpeed = 1500;
    general.SedimentSoundSpeed = 1500;
    general.TrackSource = tracking ? 2 : 0;  // 2: the bottom tracker runs on every pair
    DisplaySettings store(basics.app, general);
    DisplayDataQueues queues;
    {
        store.changeChannel(kChannel, [&](DisplayChannelSettings& c) {
            c.pairFlag = 1;
            c.subsystemCode = SubsystemSideScan0;
            c.sonarChannel = 0;
            c.TVG = 20;
            c.TVG2 = 20;
            c.Compression = c.Compression2 = 10;
            c.DirectPathEnable = 1;
            c.DirectPath0 = 0;
            c.DirectPathn = 2;
            c.DirectPathTraces = 8;
        });
    }
    const ProcessingServices services{
        .app = basics.app, .displaySettings = store, .displayQueues = queues, .general = general};
    display::BottomTracker tracker;
    DisplayChannelProcessor processor(kChannel, services, tracker);
    const Pair pair = scenePair(samples, sampleRate, complex);

    double seconds = 0;
    for (auto _ : state) {
        // The received headers are edited in place; each pass starts from the scene's.
        SonarDataHeader h0 = *sonarDataHeader(*pair.port), h1 = *sonarDataHeader(*pair.stbd);
        DisplayChannelProcessor::PingSide a{&h0, pair.port->body().subspan(kSonarDataHeaderSize)};
        DisplayChannelProcessor::PingSide b{&h1, pair.stbd->body().subspan(kSonarDataHeaderSize)};
        const auto t0 = Clock::now();
        processor.processSideScanChannel(pair.port->header, a, b, MessageSourceSonarData);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        // The display window's side: take the records off the queue.
        while (queueCount(queues.displayQueue()) > 0) queuePop(queues.displayQueue(), 0);
    }
    const double msPerPair = seconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["ms/pair"] = msPerPair;
    state.counters["budget ms/pair"] = kBudgetMsPerPair;
    state.counters["margin x"] = kBudgetMsPerPair / msPerPair;
    state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(samples));
}

void BM_Pair16384Format0(benchmark::State& state) {
    runPair(state, 16384, 81920.0, false, state.range(0) != 0);
}
BENCHMARK(BM_Pair16384Format0)->ArgName("tracking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Pair500000Format1(benchmark::State& state) {
    runPair(state, 500000, 1.0e6, true, state.range(0) != 0);
}
BENCHMARK(BM_Pair500000Format1)->ArgName("tracking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
