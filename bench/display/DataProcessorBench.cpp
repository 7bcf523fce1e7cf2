// The sonarInputBus to displayBus path with the display data processor on it: type-80
// side-scan pairs of 2 x 16,384 samples posted on a running sonarInputBus, paired and
// processed by the processor (both sides re-posted, two display records queued) and
// dispatched by a running displayBus. Prints pings per second beside the sonar's real-time
// need of 30 pings a second and their ratio, and the deepest queue seen on either bus: once
// posting as fast as the path takes (the poster waits while kMaxQueued messages are queued,
// so the depth shows that limit) and once paced at 300 pings a second, ten times the need.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "common/messages/MessageTypes.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "display/dataproc/OkarnDisplaysDataProcessor.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "standins/sonar/scene/SeafloorScene.h"
#include "tests/support/ProgramBasics.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr double kNeededPingsPerSecond = 30.0;
constexpr uint32_t kSamples = 16384;
constexpr uint32_t kMaxQueued = 64;  // the poster waits above this, as a link would fall behind

// The displayBus's consumers: counts the sides and takes the display records off the queue
// as the display window would.
struct Sink : MessageObserver {
    explicit Sink(DisplayDataQueues& q) : queues(q) {}
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (m && m->header.type == SonarDataMessage) sides.fetch_add(1);
        while (queueCount(queues.displayQueue()) > 0) queuePop(queues.displayQueue(), 0);
    }
    DisplayDataQueues& queues;
    std::atomic<int64_t> sides{0};
};

void BM_SonarInputToDisplayBus(benchmark::State& state) {
    test::ProgramBasics basics;
    COkarn2App& app = basics.app;
    GeneralSettings& general = basics.general;
    general.changeCount = 1;  // taken as loaded: the benchmark reads no profile
    general.WaterSoundSpeed = 1500;
    general.SedimentSoundSpeed = 1500;
    general.TrackSource = 2;  // the bottom tracker runs on every pair
    DisplaySettings store(app, general);
    DisplayDataQueues queues;
    store.changeChannel(2, [](DisplayChannelSettings& c) {
        c.pairFlag = 1;
        c.subsystemCode = SubsystemSideScan0;
        c.sonarChannel = 0;
        c.displayKind = 2;
        c.TVG = c.TVG2 = 20;
        c.Compression = c.Compression2 = 10;
    });
    BathyBinningSettings binning(app);
    MessageProcessor sonarInputBus("sonarInputBus"), displayBus("displayBus");
    Sink sink(queues);
    displayBus.addObserver(&sink);
    const DataProcessorServices dp{.processing = {.app = app,
                                                  .displaySettings = store,
                                                  .displayQueues = queues,
                                                  .general = general,
                                                  .displayBus = &displayBus},
                                   .app = app,
                                   .binning = binning,
                                   .sonarInputBus = &sonarInputBus};
    auto processor = std::make_unique<OkarnDisplaysDataProcessor>(dp);
    sonarInputBus.start();
    displayBus.start();

    standin::SceneSettings s;
    s.sideScanSamples = kSamples;
    s.sideScanSampleRate = 81920.0;
    s.targets = {{0.0, -30.0, 10.0, 0.9}};
    const standin::SeafloorScene scene(s);
    const SonarMessagePtr port = scene.sideScanPing(1, SubsystemSideScan0, 0);
    const SonarMessagePtr stbd = scene.sideScanPing(1, SubsystemSideScan0, 1);

    // Paced runs post one ping every 1/rate seconds; rate 0 posts as fast as the path takes.
    const double rate = static_cast<double>(state.range(0));
    const auto period = rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
                                 : Clock::duration::zero();
    uint32_t ping = 0;
    uint32_t deepestInput = 0, deepestDisplay = 0;
    int64_t posted = 0;
    const auto t0 = Clock::now();
    auto next = Clock::now();
    for (auto _ : state) {
        if (rate > 0) {
            std::this_thread::sleep_until(next);
            next += period;
        }
        for (const SonarMessagePtr* side : {&port, &stbd}) {
            SonarMessagePtr m = copyMessage(**side);
            sonarDataHeader(*m)->pingNumber = ping;
            while (sonarInputBus.queueLength() > kMaxQueued) std::this_thread::yield();
            while (sonarInputBus.postMessage(std::move(m), MessageSourceSonarData) != kPostQueued)
                std::this_thread::yield();
            ++posted;
        }
        ++ping;
        deepestInput = std::max(deepestInput, sonarInputBus.queueLength());
        deepestDisplay = std::max(deepestDisplay, displayBus.queueLength());
    }
    while (sink.sides.load() < posted) std::this_thread::yield();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    processor.reset();
    sonarInputBus.stop();
    displayBus.stop();

    const double pingsPerSecond = static_cast<double>(state.iterations()) / seconds;
    state.counters["pings/s"] = pingsPerSecond;
    state.counters["needed pings/s"] = kNeededPingsPerSecond;
    state.counters["margin x"] = pingsPerSecond / kNeededPingsPerSecond;
    state.counters["deepest sonarInputBus queue"] = deepestInput;
    state.counters["deepest displayBus queue"] = deepestDisplay;
}
BENCHMARK(BM_SonarInputToDisplayBus)->ArgName("paced pings/s")->Arg(0)->Arg(300)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
