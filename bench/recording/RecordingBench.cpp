// Recording throughput: type-80 messages of 32 KB through the recorder into ".okd" files in a
// temporary folder, in MB/s ("bytes_per_second"), beside a plain sequential write() of the same
// bytes into one file of the same folder, and beside that write with the recorder's flushing
// policy (a flush to disk every 5,000,000 bytes) to show what the flushing costs.
//
// Each iteration records 64 MiB and removes the files again outside the timed part.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "recording/processor/RecordingContext.h"
#include "recording/processor/StorageDataProcessor.h"
#include "core/settings/StorageIF.h"

namespace {

constexpr uint32_t kBodySize = 32 * 1024;
constexpr int kMessagesPerIteration = 2048;  // 64 MiB of bodies

std::filesystem::path benchFolder() {
    auto p = std::filesystem::temp_directory_path() / ("qv-recording-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
}

void clearFolder(const std::filesystem::path& folder) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove(e.path());
}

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

// A side-scan system without bathymetry whose sonar pings.
class PingingSideScan final : public qv::RecordingContext {
public:
    int systemType() const override { return 8; }
    int bathyFrequency() const override { return 0; }
    bool subsystemPings(int) const override { return true; }
    int bathyProcessingMode() const override { return 1; }
    int motionTolerantMode() const override { return qv::MotionTolerantKeepBoth; }
};

void BM_RecorderOkd(benchmark::State& state) {
    const auto folder = benchFolder();
    qv::COkarn2App app;
    app.systemType = 8;
    app.bathyFrequency = 0;
    qv::StorageIF storage(app);
    qv::MessageProcessor bus("displayBus");
    const PingingSideScan context;
    qv::StorageDataProcessor recorder(storage, bus, context);
    qv::StorageControl control;
    control.recordDir = folder.string();
    control.maxRecordSize = 100;
    storage.setStorageControl(control);
    const auto messages = pings();
    const int64_t bytesPerIteration = kMessagesPerIteration * int64_t{kBodySize + qv::kMessageHeaderSize};

    for (auto _ : state) {
        state.PauseTiming();
        storage.modifyControl([](qv::StorageControl& c) {
            c.recordFileName = "Bench";
            c.setRecordCommand(true, false, 0);
        });
        recorder.process(nullptr, qv::MessageSourceIdle, 0);
        state.ResumeTiming();
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            recorder.process(messages[i % 2].get(), qv::MessageSourceSonarData, 0);
        }
        storage.modifyControl([](qv::StorageControl& c) { c.recordCommand = qv::RecordCommandStop; });
        recorder.process(nullptr, qv::MessageSourceIdle, 0);  // closes the set
        state.PauseTiming();
        if (storage.getStorageStatus().statusText != "64 MB Written") state.SkipWithError("recording failed");
        clearFolder(folder);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    std::filesystem::remove_all(folder);
}

void plainWrite(benchmark::State& state, bool flushLikeTheRecorder) {
    const auto folder = benchFolder();
    const auto messages = pings();
    const int64_t bytesPerIteration = kMessagesPerIteration * int64_t{kBodySize + qv::kMessageHeaderSize};
    const std::string path = (folder / "Plain.okd").string();
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        int64_t written = 0;
        int64_t flushed = 0;
        for (int i = 0; i < kMessagesPerIteration; ++i) {
            const auto bytes = messages[i % 2]->wireBytes();
            if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
                state.SkipWithError("write failed");
                break;
            }
            written += static_cast<int64_t>(bytes.size());
            if (flushLikeTheRecorder && flushed + 5'000'000 < written) {
                flushed = written;
                ::fdatasync(fd);
            }
        }
        ::close(fd);
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    std::filesystem::remove_all(folder);
}

void BM_PlainSequentialWrite(benchmark::State& state) { plainWrite(state, false); }
void BM_PlainWriteWithRecorderFlushing(benchmark::State& state) { plainWrite(state, true); }

BENCHMARK(BM_RecorderOkd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSequentialWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteWithRecorderFlushing)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
