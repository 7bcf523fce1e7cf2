// Cost of the side-scan waterfall's drawing against the real-time budget: 30 pings a second,
// each one line in the port and one in the starboard view, so a line may take at most
// 1 s / 60. Drawing one line (palette lookup into the scan line, the ring of rows under the
// band moved on by its origin) into a 2,000-pixel-wide view, and a full redraw of 1,000 rows
// from the raw lines of the ring (what a palette, gain or zoom change costs). Each prints "ns/line" beside
// "budget ns/line" and their ratio "margin x". The sub-bottom waterfall's trace (one column of
// 1,000 rows at the right edge of a 2,000-column image, the columns before it moved on by the
// ring's origin) prints the same against a budget of 1 s / 30.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "display/store/DisplayMessage.h"
#include "display/views/DisplayState.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/WaterfallEngine.h"

namespace {

using qv::WaterfallCanvas;
using qv::WaterfallEngine;
using qv::WaterfallLine;
using Clock = std::chrono::steady_clock;

constexpr double kPingsPerSecond = 30.0;
constexpr double kBudgetNsPerLine = 1e9 / (kPingsPerSecond * 2.0);
constexpr int kWidth = 2000;
constexpr int kSamples = 8000;  // four samples a pixel on 2,000 pixels

std::vector<uint8_t> traceValues(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 255);
    std::vector<uint8_t> t(kSamples);
    for (auto& x : t) x = static_cast<uint8_t>(v(rng));
    return t;
}

std::unique_ptr<WaterfallLine> makeLine(const std::vector<uint8_t>& values, uint32_t ping) {
    auto line = std::make_unique<WaterfallLine>();
    line->side = 1;
    line->sampleCount = kSamples;
    line->sampleIntervalNs = 40000;
    line->header.pingNumber = ping;
    line->header.millisecondsToday = 1000 + ping * 33;
    line->samples.reset(new uint8_t[kSamples]);
    std::copy(values.begin(), values.end(), line->samples.get());
    return line;
}

void report(benchmark::State& state, double linesPerIteration, Clock::duration elapsed) {
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    const double perLine = ns / (static_cast<double>(state.iterations()) * linesPerIteration);
    state.counters["ns/line"] = perLine;
    state.counters["budget ns/line"] = kBudgetNsPerLine;
    state.counters["margin x"] = kBudgetNsPerLine / perLine;
}

struct View {
    explicit View(int height) : pixels(static_cast<size_t>(kWidth) * static_cast<size_t>(height)) {
        engine.setCanvas({pixels.data(), kWidth, height, kWidth});
        engine.configure(0, 1, 2);
        engine.state().zoom = 4;
        engine.state().rangeGrid = true;
        engine.fillBackground();
    }
    std::vector<uint32_t> pixels;
    WaterfallEngine engine;
};

// One new line in a 2,000 x 1,017 view: the line record (with the copy of its 8,000 values a
// record hand-over would not need), the scroll of the ring and the scan line.
void BM_WaterfallDrawOneLine(benchmark::State& state) {
    View view(WaterfallEngine::kBandHeight + 1000);
    const std::vector<uint8_t> values = traceValues(1);
    view.engine.state().pixelDisplay = static_cast<int>(state.range(0));
    uint32_t ping = 1;
    const auto start = Clock::now();
    for (auto _ : state) {
        view.engine.addLine(makeLine(values, ping++));
        benchmark::DoNotOptimize(view.pixels.data());
    }
    report(state, 1.0, Clock::now() - start);
}
BENCHMARK(BM_WaterfallDrawOneLine)
    ->ArgName("pixelMode")
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// A full redraw of 1,000 image rows from the ring of raw lines.
void BM_WaterfallRedraw1000Rows(benchmark::State& state) {
    View view(WaterfallEngine::kBandHeight + 1000);
    const std::vector<uint8_t> values = traceValues(2);
    for (uint32_t ping = 1; ping <= 1200; ++ping) view.engine.addLine(makeLine(values, ping));
    const auto start = Clock::now();
    for (auto _ : state) {
        view.engine.redrawLines();
        benchmark::DoNotOptimize(view.pixels.data());
    }
    report(state, 1000.0, Clock::now() - start);
    state.counters["ms/redraw"] =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_WaterfallRedraw1000Rows)->Unit(benchmark::kMillisecond);

// One sub-bottom trace of 16,384 samples into a 2,000 x 1,000 image: the column record (with
// the copy of its values), the scroll of the data columns and the column drawn.
void BM_SubBottomDrawOneTrace(benchmark::State& state) {
    constexpr int kRows = 1000, kTraceSamples = 16384;
    const int width = kWidth + qv::SubBottomEngine::kStripWidth + 1;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(kRows + 1));
    qv::SubBottomEngine engine;
    engine.setCanvas({pixels.data(), width, kRows + 1, width});
    engine.fillBackground();
    qv::DisplayState doc;
    qv::DisplayMessage record(kTraceSamples);
    record.header.setFullSampleCount(kTraceSamples);
    record.header.sampleInterval = 40000;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> v(0, 255);
    for (int i = 0; i < kTraceSamples; ++i) record.trace[static_cast<size_t>(i)] = static_cast<uint8_t>(v(rng));
    uint32_t ping = 1;
    const auto start = Clock::now();
    for (auto _ : state) {
        record.header.pingNumber = ping++;
        engine.addTrace(record, doc);
        benchmark::DoNotOptimize(pixels.data());
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    const double perTrace = ns / static_cast<double>(state.iterations());
    const double budget = 1e9 / kPingsPerSecond;
    state.counters["ns/trace"] = perTrace;
    state.counters["budget ns/trace"] = budget;
    state.counters["margin x"] = budget / perTrace;
}
BENCHMARK(BM_SubBottomDrawOneTrace)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
