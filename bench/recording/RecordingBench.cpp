// Recording throughput: type-80 messages of 32 KB through the recorder into ".okd" files in a
// temporary folder, beside two baselines writing the same bytes into one file of the same
// folder in the same run: a plain sequential write() with no flush, and that write with the
// recorder's durability (a flush to disk every 5,000,000 bytes). Each iteration records
// 64 MiB with each of the three, in turn, and removes the files again outside the timing.
//
// Prints MB/s of each and the ratios "ratio to plain write" and "ratio to same-durability
// write" (the recorder's rate over the baseline's).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/recording/RecordBenchSupport.h"
#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "recording/processor/StorageDataProcessor.h"

namespace {

using namespace qv::bench;

constexpr uint32_t kBodySize = 32 * 1024;
constexpr int kMessagesPerIteration = 2048;  // 64 MiB of bodies
constexpr int64_t kBytesPerIteration = kMessagesPerIteration * int64_t{kBodySize + qv::kMessageHeaderSize};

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

// The messages' bytes as the recorder writes them, one chunk a message.
std::vector<std::span<const uint8_t>> messageChunks(const std::vector<qv::SonarMessagePtr>& messages) {
    std::vector<std::span<const uint8_t>> chunks;
    for (int i = 0; i < kMessagesPerIteration; ++i) chunks.push_back(messages[i % 2]->wireBytes());
    return chunks;
}

void BM_RecorderBesidePlainWrites(benchmark::State& state) {
    const auto folder = benchFolder("recording-bench");
    qv::COkarn2App app;
    app.systemType = 8;
    app.bathyFrequency = 0;
    qv::StorageIF storage(app);
    qv::MessageProcessor bus("displayBus");
    const PingingModel context(8);  // a side-scan system without bathymetry
    qv::StorageDataProcessor recorder(storage, bus, context);
    qv::StorageControl control;
    control.recordDir = folder.string();
    control.maxRecordSize = 100;
    storage.setStorageControl(control);
    const auto messages = pings();
    const auto chunks = messageChunks(messages);

    double recorderSeconds = 0;
    WriteBaselines baselines;
    for (auto _ : state) {
        storage.modifyControl([](qv::StorageControl& c) {
            c.recordFileName = "Bench";
            c.setRecordCommand(true, false, 0);
        });
        recorder.process(nullptr, qv::MessageSourceIdle, 0);
        const auto t0 = Clock::now();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            recorder.process(messages[i % 2].get(), qv::MessageSourceSonarData, 0);
        }
        storage.modifyControl([](qv::StorageControl& c) { c.recordCommand = qv::RecordCommandStop; });
        recorder.process(nullptr, qv::MessageSourceIdle, 0);  // closes the set
        const double recorded = secondsSince(t0);
        recorderSeconds += recorded;
        if (storage.getStorageStatus().statusText != "64 MB Written") state.SkipWithError("recording failed");
        clearFolder(folder);

        if (!baselines.run(folder, "Plain.okd", chunks)) state.SkipWithError("write failed");

        state.SetIterationTime(recorded);
    }
    std::filesystem::remove_all(folder);

    const double bytes = static_cast<double>(state.iterations() * kBytesPerIteration);
    const double recorderRate = bytes / recorderSeconds;
    const double plainRate = bytes / baselines.plainSeconds;
    const double durableRate = bytes / baselines.durableSeconds;
    state.counters["recorder MB/s"] = recorderRate / 1e6;
    state.counters["plain write MB/s"] = plainRate / 1e6;
    state.counters["same-durability write MB/s"] = durableRate / 1e6;
    state.counters["ratio to plain write"] = recorderRate / plainRate;
    state.counters["ratio to same-durability write"] = recorderRate / durableRate;
}

BENCHMARK(BM_RecorderBesidePlainWrites)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
