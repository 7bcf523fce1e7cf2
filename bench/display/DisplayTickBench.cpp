// CPU time of one display tick with a full display queue (100 records) on the user-interface
// thread, painting included, against the tick's own period of 100 ms: the tick must leave most
// of its period to the rest of the user interface. The views are the twelve side-scan views of
// a three-frequency system (system type 75): the waterfall and the waveform of each side of
// each frequency, made by the program's pane view factory, offscreen, reached through the
// display document, fed traces of 16,384 samples as the live path's pings give, in a frame the
// size of the demo's screen (1,680 x 1,050).
// Prints "tick ms" beside the goal "goal ms" (10) and the period "budget ms", with "share %"
// of the period.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "core/settings/GeneralSettings.h"
#include "display/document/CSubBottomData.h"
#include "display/frames/PaneViewFactory.h"
#include "display/store/DisplayDataQueues.h"
#include "display/views/WaterfallViewBase.h"
#include "display/window/DisplayWindowCore.h"
#include "display/window/SubBottomDataLink.h"
#include "platform/HeapPolicy.h"
#include "tests/display/document/DocumentBasics.h"

namespace {

using namespace qv;

constexpr int kSystemType = 75;
constexpr int kArrangement = 3;  // the three frequencies' waterfalls
constexpr int kSamples = 16384;
constexpr double kBudgetMs = DisplayWindowCore::kTickMs;
constexpr double kGoalMs = 10.0;
constexpr uint8_t kSubsystems[] = {20, 21, 22};
constexpr int kScreenWidth = 1680;
constexpr int kScreenHeight = 1050;

std::unique_ptr<DisplayMessage> makeRecord(std::mt19937& rng, uint32_t ping, uint8_t subsystem, int side) {
    auto r = std::make_unique<DisplayMessage>(kSamples);
    r->displayChannel = 2 + (subsystem - 20);
    r->side = side;
    r->subsystemCode = subsystem;
    r->header.pingNumber = ping;
    r->header.millisecondsToday = 1000 + ping * 100;
    r->header.sampleInterval = 40000;
    std::uniform_int_distribution<int> v(0, 255);
    for (int i = 0; i < kSamples; ++i) r->trace[static_cast<size_t>(i)] = static_cast<uint8_t>(v(rng));
    return r;
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_DisplayTickFullQueue(benchmark::State& state) {
    DisplayViewTable table;
    StandardPaneViewFactory factory(table, kArrangement);
    QWidget frame;
    // The demo's screen, 1,680 x 1,050: six columns of a waveform over its waterfall.
    constexpr int kWidth = kScreenWidth / 6, kWaveform = 150, kWaterfall = kScreenHeight - kWaveform;
    int views = 0;
    for (int column = 0; column < 6; ++column) {
        QWidget* waveform = factory.createView(PaneView::SideScanWaveform, column % 2, &frame);
        QWidget* waterfall = factory.createView(PaneView::SideScanWaterfall, column % 2, &frame);
        waveform->setGeometry(column * kWidth, 0, kWidth, kWaveform);
        waterfall->setGeometry(column * kWidth, kWaveform, kWidth, kWaterfall);
        views += 2;
    }
    frame.resize(6 * kWidth, kWaveform + kWaterfall);
    frame.show();
    QApplication::processEvents();
    test::DocumentBasics parts;
    parts.general.changeCount = 1;  // taken as loaded: no profile is read
    DisplayDataQueues queues;
    CSubBottomData document(table, parts.setup(kSystemType, kArrangement));
    SubBottomDataLink link(document);
    DisplayDataQueues::DisplayQueue* queue = queues.displayQueue();
    DisplayWindowCore core;
    core.setDisplayQueue(queue);
    core.setDocument(&link);

    std::mt19937 rng(11);
    // A pool of records made once; each tick takes copies, as the processing's records would
    // arrive.
    std::vector<std::unique_ptr<DisplayMessage>> pool;
    for (uint32_t ping = 0; ping < 8; ++ping) {
        for (uint8_t subsystem : kSubsystems) {
            for (int side : {0, 1}) pool.push_back(makeRecord(rng, ping, subsystem, side));
        }
    }
    uint32_t ping = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < DisplayWindowCore::kRecordsPerTick; ++i) {
            const DisplayMessage& from = *pool[static_cast<size_t>(i) % pool.size()];
            auto r = std::make_unique<DisplayMessage>(kSamples);
            r->displayChannel = from.displayChannel;
            r->side = from.side;
            r->subsystemCode = from.subsystemCode;
            r->header = from.header;
            r->header.pingNumber = ++ping / 6;
            std::copy_n(from.trace.get(), kSamples, r->trace.get());
            queue->post(0, 0, std::move(r));
        }
        state.ResumeTiming();
        const double start = threadCpuMs();
        core.tick();
        // The paints the tick asked for.
        QApplication::processEvents();
        cpuMs += threadCpuMs() - start;
    }
    // Every waterfall took its traces (a view the document never reached would cost nothing).
    int64_t lines = 0;
    int shown = 0;
    for (int slot = 0; slot < DisplayViewTable::kSideScanSlots; ++slot) {
        if (auto* v = dynamic_cast<WaterfallViewBase*>(table.at(ViewKind::SideScanWaterfall, slot))) {
            lines += v->engine().traceCount();
            shown += v->engine().traceCount() > 0;
        }
    }
    if (shown != 6) state.SkipWithError("not every waterfall was fed");
    const double perTick = cpuMs / static_cast<double>(state.iterations());
    state.counters["lines a tick"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
    state.counters["views"] = views;
    state.counters["frame pixels"] = static_cast<double>(frame.width()) * frame.height();
    state.counters["tick ms"] = perTick;
    state.counters["goal ms"] = kGoalMs;
    state.counters["budget ms"] = kBudgetMs;
    state.counters["share %"] = 100.0 * perTick / kBudgetMs;
}
BENCHMARK(BM_DisplayTickFullQueue)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program's own main does: freed blocks stay for reuse instead of being faulted in
    // again on every tick.
    platform::keepFreedMemoryForReuse();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
