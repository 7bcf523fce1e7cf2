// CPU time of one display tick with a full display queue (100 records) on the user-interface
// thread, against the tick's own period of 100 ms: the tick must leave most of its period to
// the rest of the user interface. The views are the four side-scan waterfalls of a
// dual-frequency system (low and high frequency, port and starboard), offscreen, reached
// through the display document.
// Prints "tick ms" beside "budget ms" (the tick period) and "share %".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include <QWidget>

#include "display/document/CSubBottomData.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayStore.h"
#include "display/views/CWaterFallView.h"
#include "display/window/DisplayWindowCore.h"
#include "display/window/SubBottomDataLink.h"
#include "tests/display/document/DocumentBasics.h"

namespace {

using namespace qv;

constexpr int kSamples = 4000;
constexpr double kBudgetMs = DisplayWindowCore::kTickMs;

std::unique_ptr<DisplayMessage> makeRecord(std::mt19937& rng, uint32_t ping, int channel,
                                           int side) {
    auto r = std::make_unique<DisplayMessage>(kSamples);
    r->displayChannel = channel;
    r->side = side;
    r->subsystemCode = channel == 2 ? 20 : 21;
    r->header.pingNumber = ping;
    r->header.millisecondsToday = 1000 + ping * 100;
    r->header.sampleInterval = 40000;
    std::uniform_int_distribution<int> v(0, 255);
    for (int i = 0; i < kSamples; ++i)
        r->trace[static_cast<size_t>(i)] = static_cast<uint8_t>(v(rng));
    return r;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_DisplayTickFullQueue(benchmark::State& state) {
    DisplayViewTable table;
    QWidget frame;
    for (int i = 0; i < 4; ++i) {
        auto* view = new CWaterFallView(&table.sideScanWaterfalls(), 0, &frame);
        view->setSystemType(4);
        view->setGeometry(i * 500, 0, 500, 800);
    }
    frame.resize(4 * 500, 800);
    frame.show();
    QApplication::processEvents();
    test::DocumentBasics parts;
    parts.general.changeCount = 1;  // taken as loaded: no profile is read
    DisplayStore& store = parts.store;
    CSubBottomData document(table, parts.setup(4, 0));
    SubBottomDataLink link(document);
    DisplayStore::DisplayQueue* queue = store.displayQueue();
    DisplayWindowCore core;
    core.setDisplayQueue(queue);
    core.setDocument(&link);

    std::mt19937 rng(11);
    uint32_t ping = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < DisplayWindowCore::kRecordsPerTick / 4; ++i) {
            ++ping;
            for (int channel : {2, 3}) {
                for (int side : {0, 1}) queue->post(0, 0, makeRecord(rng, ping, channel, side));
            }
        }
        state.ResumeTiming();
        const double start = threadCpuMs();
        core.tick();
        cpuMs += threadCpuMs() - start;
    }
    const double perTick = cpuMs / static_cast<double>(state.iterations());
    state.counters["tick ms"] = perTick;
    state.counters["budget ms"] = kBudgetMs;
    state.counters["share %"] = 100.0 * perTick / kBudgetMs;
}
BENCHMARK(BM_DisplayTickFullQueue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
