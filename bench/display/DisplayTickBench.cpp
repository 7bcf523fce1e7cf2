// CPU time of one display tick with a full display queue (100 records) on the user-interface
// thread, against the tick's own period of 100 ms: the tick must leave most of its period to
// the rest of the user interface. The views are the four side-scan waterfalls of a
// dual-frequency system (low and high frequency, port and starboard), offscreen. Until the
// display document is wired in, a routing of its kind (display channel and side to view,
// the new-trace and settings hints, one copy of each changed view) stands in for it here.
// Prints "tick ms" beside "budget ms" (the tick period) and "share %".

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "display/views/CWaterFallView.h"
#include "display/views/WaterfallDocumentState.h"
#include "display/views/WaterfallSlots.h"
#include "display/window/DisplayDocumentLink.h"
#include "display/window/DisplayWindowCore.h"

namespace {

using namespace qv;

constexpr int kSamples = 4000;
constexpr double kBudgetMs = DisplayWindowCore::kTickMs;

class RoutingDocument final : public DisplayDocumentLink {
public:
    RoutingDocument() {
        QWidget* parent = &frame_;
        auto* layout = new QHBoxLayout(parent);
        for (int viewChannel = 0; viewChannel < 2; ++viewChannel) {
            for (int side = 0; side < 2; ++side) {
                auto* view = new CWaterFallView(&slots_, 0, parent);
                view->setSystemType(4);
                view->configure(viewChannel, side, 2 + viewChannel);
                layout->addWidget(view);
                views_.push_back(view);
            }
        }
    }
    void showRecord(std::unique_ptr<DisplayMessage> record) override {
        const int viewChannel = record->displayChannel == 3 ? 1 : 0;
        state_.currentMessage = record.get();
        views_[static_cast<size_t>(viewChannel * 2 + (record->side & 1))]->onUpdate(kHintNewTrace, &state_);
        state_.currentMessage = nullptr;
    }
    void applySettings() override {
        for (CWaterFallView* v : views_) v->onUpdate(kHintSettings, &state_);
    }
    void redrawViews() override {
        for (CWaterFallView* v : views_) v->blit(false);
    }
    SerialOutputValues latestSerialValues() const override { return {}; }
    void loadSettings() override {}

    QWidget& frame() { return frame_; }

private:
    WaterfallSlots slots_;
    WaterfallDocumentState state_;
    QWidget frame_;  // after the slots: the views leave them when the frame deletes them
    std::vector<CWaterFallView*> views_;
};

std::unique_ptr<DisplayMessage> makeRecord(std::mt19937& rng, uint32_t ping, int channel, int side) {
    auto r = std::make_unique<DisplayMessage>(kSamples);
    r->displayChannel = channel;
    r->side = side;
    r->subsystemCode = channel == 2 ? 20 : 21;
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
    RoutingDocument document;
    QWidget& frame = document.frame();
    frame.resize(4 * 500, 800);
    frame.show();
    QApplication::processEvents();
    auto queue = DisplayStore::DisplayQueue::create(DisplayStore::kDisplayQueueEntries);
    DisplayWindowCore core;
    core.setDisplayQueue(queue.get());
    core.setDocument(&document);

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
