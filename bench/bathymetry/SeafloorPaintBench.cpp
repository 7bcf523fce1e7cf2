// Painting the seafloor display: 1000 stored profiles of 800 points each drawn into the
// display's back buffer (one paint), beside a fill of an image of the same size in the same
// run; "ratio to image fill" is the paint's time over the fill's. Offscreen platform. Run the
// release build:
//   build/release/bench/bathymetry_seafloor_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdlib>

#include "bathymetry/state/BathyProcessingState.h"
#include "bathymetry/ui/SeafloorDisplay.h"
#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/app/SystemTypeTable.h"
#include "core/settings/BathyBinningSettings.h"
#include "core/settings/GeneralSettings.h"
#include "display/store/DisplayDataQueues.h"
#include "display/store/DisplaySettings.h"
#include "tests/support/BathyDisplayRows.h"

namespace qv {
namespace {

constexpr int kPoints = 800;

// Builds one synthetic profile as a point list laid out for a client area of the given size. The
// curve is a sine of 20 units either side of 80% of the height: for a height of 900, y stays
// between 700 and 740 while x runs from 100 to 899. Raising n by one shifts the curve by one
// point, so successive profiles differ slightly.
PointListPtr profile(int width, int height, uint32_t n) {
    PointListPtr list = PointList::create(kPoints);
    auto w = list->words();
    w[kListRight] = static_cast<uint32_t>(width);
    w[kListBottom] = static_cast<uint32_t>(height);
    w[kListCount] = kPoints;
    list->setFloatWord(kListScaleY, 4.0f);
    w[kListAxisY] = 10;
    for (uint32_t i = 0; i < kPoints; ++i) {
        // Points follow the header back to back, x in the first word of each and y in the second.
        const uint32_t base = PointList::kHeaderWords + i * PointList::kWordsPerPoint;
        list->setFloatWord(base, 100.0f + i);
        list->setFloatWord(base + 1, static_cast<float>(height * 0.8 + 20 * std::sin((i + n) * 0.01)));
    }
    return list;
}

void BM_SeafloorPaint(benchmark::State& state) {
    COkarn2App app;
    // The process id keeps benchmarks running at the same time from sharing one settings file.
    const std::string file = "/tmp/qv-seafloor-bench-" + std::to_string(::getpid()) + ".ini";
    app.setProfileName(file);
    app.systemType = SystemType{41};
    app.applySystemTypeRow(systemTypeRow(SystemType{41}), "");
    GeneralSettings general(app);
    DisplaySettings store(app, general);
    DisplayDataQueues queues;
    BathyBinningSettings binning(app);
    binning.loadSettings();
    BathyProcessingState bathy(app, binning);
    bathy.loadSettings();
    // Declared after the services it is given, so it is destroyed before them.
    test::BathyDisplayRows windows(BathyDisplayServices{store, queues, binning, bathy, nullptr});
    auto* display = windows.open<SeafloorDisplay>(ChildRow::SeafloorDisplay);
    if (!display) {
        state.SkipWithError("the seafloor row made no seafloor display");
        return;
    }
    display->resize(1200, 900);
    // Delivers pending resize events before the client size is read, since the profiles and the
    // comparison image both take their dimensions from it.
    QApplication::processEvents();
    const QSize size = display->clientSize();
    display->paint();  // the resize's erase
    // Fills the display's history before timing starts, so that even the first timed paint has a
    // full set to draw.
    for (uint32_t n = 0; n < SeafloorDisplay::kProfiles; ++n) {
        queues.seafloorQueue()->post(0, 0, profile(size.width(), size.height(), n));
        display->paint();
    }
    QImage fill(size, QImage::Format_RGB32);
    double paintSeconds = 0, fillSeconds = 0;
    uint32_t n = 0;
    for (auto _ : state) {
        // Built and posted before the clock is read, so neither counts as paint time. The
        // library's own iteration time does include them and the fill; only the counters separate
        // the two.
        queues.seafloorQueue()->post(0, 0, profile(size.width(), size.height(), ++n));  // one new profile a tick
        auto t0 = std::chrono::steady_clock::now();
        display->paint();
        paintSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        t0 = std::chrono::steady_clock::now();
        // The changing n gives each fill a new colour, opaque black plus n in the low bits.
        fill.fill(0xFF000000u | n);
        benchmark::DoNotOptimize(fill.constBits());
        fillSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms per paint"] = paintSeconds / iterations * 1e3;
    state.counters["ms per image fill"] = fillSeconds / iterations * 1e3;
    // Both totals cover the same iterations, so the count cancels: 0.5 s of painting over 0.05 s
    // of filling gives 10, and lower is better.
    state.counters["ratio to image fill"] = paintSeconds / fillSeconds;
    state.SetLabel("1000 profiles of 800 points, " + std::to_string(size.width()) + " x " + std::to_string(size.height()));
    windows.windows().closeAll();
    std::remove(file.c_str());
}
BENCHMARK(BM_SeafloorPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed. A value
    // already in the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt takes its own options out of argv first, leaving the rest to the benchmark library.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
