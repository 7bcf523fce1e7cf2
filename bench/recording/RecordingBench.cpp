// Recording throughput: type-80 messages of 32 KB through the recorder into ".okd" files in a
// temporary folder, beside two baselines writing the same bytes into one file of the same
// folder in the same run: write() with the recorder's durability (fdatasync after every
// 5,000,000 bytes, on a thread of its own as the recorder's, every flush run before the time
// is taken), the headline, and write() with one fdatasync at the end. Each iteration
// records 64 MiB with each of the three, in turn, and removes the files again outside the
// timing.
//
// Prints MB/s of each, the ratios "ratio to same-durability write" (the goal, at least
// "goal ratio" 0.9) and "ratio to write with one sync" (the recorder's rate over the
// baseline's), and the machine's load ("load 1 min" at the start, "load 1 min at end"): the
// syncs share the disk with whatever else runs.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "bench/recording/RecordBenchSupport.h"
#include "bench/support/Spread.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "recording/processor/StorageDataProcessor.h"

namespace {

using qv::bench::Clock;
using qv::bench::Durability;
using qv::bench::clearFolder;
using qv::bench::plainWrite;
using qv::bench::secondsSince;

constexpr uint32_t kBodySize = 32 * 1024;
constexpr int kMessagesPerIteration = 2048;  // 64 MiB of bodies
constexpr int64_t kBytesPerIteration = kMessagesPerIteration * int64_t{kBodySize + qv::kMessageHeaderSize};
constexpr double kGoalRatio = 0.9;

// Two pings of a pair, channels 0 and 1, with a changing pattern.
std::vector<qv::SonarMessagePtr> pings() {
    std::vector<qv::SonarMessagePtr> out;
    for (uint8_t channel = 0; channel < 2; ++channel) {
        auto m = qv::makeMessage(qv::SonarDataMessage, kBodySize, qv::CommandReply);
        m->header.subsystem = qv::SubsystemSideScan0;
        m->header.channel = channel;
        auto body = m->body();
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 13 + channel);
        out.push_back(std::move(m));
    }
    return out;
}

void BM_RecorderBesidePlainWrites(benchmark::State& state) {
    state.counters["load 1 min"] = qv::bench::loadAverage();
    const auto folder = qv::bench::benchFolder("recording-bench");
    qv::COkarn2App app;
    app.systemType = qv::SystemType{8};
    app.bathyFrequency = 0;
    qv::StorageIF storage(app);
    qv::MessageProcessor bus("displayBus");
    const qv::bench::PingingModel context(8);
    qv::StorageDataProcessor recorder(storage, bus, context);
    qv::StorageControl control;
    control.recordDir = folder.string();
    control.maxRecordSize = 100;
    storage.setStorageControl(control);
    const auto messages = pings();
    // The baselines write the recorder's messages as they stand, one write() each.
    std::vector<std::span<const uint8_t>> chunks;
    for (int i = 0; i < kMessagesPerIteration; ++i) chunks.push_back(messages[i % 2]->wireBytes());
    const std::string plainPath = (folder / "Plain.okd").string();

    double recorderSeconds = 0, plainSeconds = 0, durableSeconds = 0;
    for (auto _ : state) {
        storage.modifyControl([](qv::StorageControl& c) {
            c.recordFileName = "Bench";
            c.setRecordCommand(true, false, 0);
        });
        recorder.step(nullptr, qv::MessageSourceIdle, 0);
        auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            recorder.step(messages[i % 2].get(), qv::MessageSourceSonarData, 0);
        }
        storage.modifyControl([](qv::StorageControl& c) { c.recordCommand = qv::RecordCommandStop; });
        recorder.step(nullptr, qv::MessageSourceIdle, 0);  // closes the set
        recorder.waitForFlushes();
        const double recorded = secondsSince(t0);
        recorderSeconds += recorded;
        if (storage.getStorageStatus().statusText != "64 MB Written") state.SkipWithError("recording failed");
        clearFolder(folder);

        t0 = Clock::now();
        if (!plainWrite(plainPath, chunks, Durability::OneSyncAtEnd)) state.SkipWithError("write failed");
        plainSeconds += secondsSince(t0);
        clearFolder(folder);

        t0 = Clock::now();
        if (!plainWrite(plainPath, chunks, Durability::LikeTheRecorder)) state.SkipWithError("write failed");
        durableSeconds += secondsSince(t0);
        clearFolder(folder);

        state.SetIterationTime(recorded);
    }
    std::filesystem::remove_all(folder);

    const double bytes = static_cast<double>(state.iterations() * kBytesPerIteration);
    const double recorderRate = bytes / recorderSeconds;
    const double plainRate = bytes / plainSeconds;
    const double durableRate = bytes / durableSeconds;
    state.counters["recorder MB/s"] = recorderRate / 1e6;
    state.counters["same-durability write MB/s"] = durableRate / 1e6;
    state.counters["write with one sync MB/s"] = plainRate / 1e6;
    state.counters["ratio to same-durability write"] = recorderRate / durableRate;
    state.counters["goal ratio"] = kGoalRatio;
    state.counters["ratio to write with one sync"] = recorderRate / plainRate;
    state.counters["load 1 min at end"] = qv::bench::loadAverage();
}

BENCHMARK(BM_RecorderBesidePlainWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
