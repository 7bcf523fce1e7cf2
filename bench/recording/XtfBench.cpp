// XTF recording throughput: side-scan pairs of 2 x 16,384 format-1 samples handed to the XTF
// writer the way the recorder takes them from the displayBus (a completed pair's two sides,
// marked by the display processing, routed by XtfRoute on the recorder's thread, the port side
// kept until its starboard side comes) on a dual-frequency model, each pair one 65,984-byte
// ping record in "L.xtf"
// in a temporary folder. Beside it, in the same run, the same file's bytes written with
// write() into one new file of the same folder, one call a record: plain, and with the
// recorder's durability (a flush to disk every 5,000,000 bytes). Each iteration records 1,000
// pairs (66 MB) with each, in turn, and removes the files again outside the timing.
//
// Prints pairs per second and MB/s of the writer, MB/s of both baselines and the ratios "ratio
// to plain write" and "ratio to same-durability write" (the writer's rate over the baseline's;
// goal 0.9). Most of either's time is the flushes to disk, which other work on the machine
// stretches: the seconds each spent in fdatasync are printed, and "ratio outside fdatasync"
// compares the rest (encoding and the writes into the page cache). The machine's load is
// printed beside them ("load 1 min" at the start, "load 1 min at end").

#include <benchmark/benchmark.h>

#include "common/messages/SubsystemNumbers.h"
#include "core/app/COkarn2App.h"
#include "core/bus/DisplayBusMarks.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "bench/recording/RecordBenchSupport.h"
#include "bench/support/Spread.h"
#include "recording/processor/StorageDataProcessor.h"
#include "recording/xtf/XtfRoute.h"
#include "recording/xtf/XtfWriter.h"
#include "tests/recording/SamplePing.h"

namespace {

using namespace qv::bench;

constexpr int kType = 4;  // dual-frequency side-scan: subsystem 20 goes to "L.xtf"
constexpr uint32_t kSamples = 16'384;
constexpr int kPairsPerIteration = 1000;
constexpr double kGoalRatio = 0.9;  // of the same-durability write
// Headers and samples make a multiple of 64 bytes, so the record ends in 64 zero bytes.
constexpr size_t kRecordBytes = 256 + 2 * (64 + 2 * kSamples) + 64;

class Neighbours final : public qv::XtfNeighbours {
public:
    qv::SystemType systemType() const override { return qv::SystemType{kType}; }
    qv::XtfSystemFacts systemFacts() const override { return {}; }
    qv::XtfGeneralFacts generalFacts() const override { return {}; }
};

void BM_XtfSideScanBesidePlainWrites(benchmark::State& state) {
    state.counters["load 1 min"] = qv::bench::loadAverage();
    const auto folder = benchFolder("xtf-bench");
    qv::COkarn2App app;
    app.systemType = qv::SystemType{kType};
    qv::StorageIF storage(app);
    qv::MessageProcessor bus("displayBus");
    const PingingModel context(kType);
    double writerSyncSeconds = 0;
    qv::StorageDataProcessor recorder(storage, bus, context, [&writerSyncSeconds](int fd) {
        const auto t0 = Clock::now();
        ::fdatasync(fd);
        writerSyncSeconds += secondsSince(t0);
    });
    const Neighbours neighbours;
    qv::XtfWriter writer(neighbours);
    recorder.addWriter(&writer);
    qv::XtfRoute route(neighbours);
    recorder.setMarkedRouter(&route);
    qv::StorageControl control;
    control.recordDir = folder.string();
    control.maxRecordSize = 1000;
    storage.setStorageControl(control);

    auto wave = [](uint32_t i) { return static_cast<int>((i * 37) % 30000); };
    const qv::SonarMessagePtr port = qv::test::samplePing(qv::SubsystemSideScan0, 0, kSamples, 1, wave);
    const qv::SonarMessagePtr starboard = qv::test::samplePing(qv::SubsystemSideScan0, 1, kSamples, 1, wave);
    std::vector<uint8_t> file;  // what the writer wrote, for the baselines

    double writerSeconds = 0;
    WriteBaselines baselines;
    for (auto _ : state) {
        storage.modifyControl([](qv::StorageControl& c) {
            c.recordFileName = "Bench";
            c.recordCommand = qv::RecordCommandRecord;
            c.kindActive[qv::KindXtfLow] = 1;
        });
        recorder.step(nullptr, qv::MessageSourceIdle, 0);
        const auto t0 = Clock::now();
        for (int i = 0; i < kPairsPerIteration; ++i) {
            recorder.step(port.get(), qv::MessageSourceSonarData, qv::DisplayBusPairPort);
            recorder.step(starboard.get(), qv::MessageSourceSonarData, qv::DisplayBusPairStarboard);
        }
        storage.modifyControl([](qv::StorageControl& c) { c.recordCommand = qv::RecordCommandStop; });
        recorder.step(nullptr, qv::MessageSourceIdle, 0);  // closes the set
        recorder.waitForFlushes();
        const double written = secondsSince(t0);
        writerSeconds += written;
        if (file.empty()) file = readFile(folder / "BenchL.xtf");
        if (file.size() != 1024 + kPairsPerIteration * kRecordBytes) state.SkipWithError("recording failed");
        clearFolder(folder);

        if (!baselines.run(folder, "Plain.xtf", chunksOf(file, 1024, kRecordBytes))) state.SkipWithError("write failed");

        state.SetIterationTime(written);
    }
    std::filesystem::remove_all(folder);

    const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(file.size());
    const double pairs = static_cast<double>(state.iterations() * kPairsPerIteration);
    const double writerRate = bytes / writerSeconds;
    const double plainRate = bytes / baselines.plainSeconds;
    const double durableRate = bytes / baselines.durableSeconds;
    state.counters["pairs/s"] = pairs / writerSeconds;
    state.counters["XTF writer MB/s"] = writerRate / 1e6;
    state.counters["plain write MB/s"] = plainRate / 1e6;
    state.counters["same-durability write MB/s"] = durableRate / 1e6;
    state.counters["ratio to plain write"] = writerRate / plainRate;
    state.counters["ratio to same-durability write"] = writerRate / durableRate;
    state.counters["goal ratio"] = kGoalRatio;
    // The disk's share, which the shared machine makes swing, apart from the rest.
    state.counters["writer s in fdatasync"] = writerSyncSeconds;
    state.counters["baseline s in fdatasync"] = baselines.syncSeconds;
    state.counters["ratio outside fdatasync"] =
        (baselines.durableSeconds - baselines.syncSeconds) / (writerSeconds - writerSyncSeconds);
    state.counters["load 1 min at end"] = qv::bench::loadAverage();
}

BENCHMARK(BM_XtfSideScanBesidePlainWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
