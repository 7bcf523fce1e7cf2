// The alarm processor on the displayBus: type-80 side-scan messages (two channels of 2,048
// samples) posted on a displayBus and dispatched to StatusDataProcessor::process, with every
// alarm enabled and a snapshot read before every tenth message (so that one message in ten
// also evaluates the alarms; the status bar reads five times a second, against some thirty
// pings). Beside it, in the same run and on a bus of its own, the same messages go to an
// observer that only copies the 240-byte ping header: the least any observer of the ping
// header does. Prints nanoseconds per message for both and their ratio.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "alarms/Alerter.h"
#include "alarms/StatusDataProcessor.h"

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kSamples = 2048;
constexpr int kReadEvery = 10;

// Copies the ping header out of every sonar data message, and nothing else.
class HeaderCopier final : public MessageObserver {
public:
    void process(const SonarMessage* m, int32_t, int32_t) override {
        if (!m || m->header.type != SonarDataMessage || m->body().size() < kSonarDataHeaderSize) return;
        std::memcpy(copy_, m->body().data(), kSonarDataHeaderSize);
        benchmark::DoNotOptimize(copy_);
        copied.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<uint64_t> copied{0};

private:
    alignas(8) uint8_t copy_[kSonarDataHeaderSize];
};

SonarMessagePtr ping(uint8_t channel) {
    SonarMessagePtr m = makeMessage(SonarDataMessage, kSonarDataHeaderSize + kSamples * 2, CommandReply);
    m->header.subsystem = SubsystemSideScan0;
    m->header.channel = channel;
    SonarDataHeader h{};
    h.sampleInterval = 12'207;
    h.depth = 45'000;
    h.roll = 300;
    h.pitch = -200;
    h.maxSampleValue = 9'000;
    h.writeTo(m->body());
    return m;
}

// Posts a copy of m as ping number on bus and dispatches it there; the time the dispatch took.
Clock::duration deliver(MessageProcessor& bus, const SonarMessage& m, uint32_t number) {
    SonarMessagePtr copy = copyMessage(m);
    SonarDataHeader* h = sonarDataHeader(*copy);
    h->pingNumber = number;
    h->millisecondsToday = 36'000'000 + number * 33;
    bus.postMessage(std::move(copy), MessageSourceDisplay);
    const auto t0 = Clock::now();
    while (bus.step() == MessageProcessor::StepResult::Message) {
    }
    return Clock::now() - t0;
}

void BM_StatusProcessorBesideHeaderCopy(benchmark::State& state) {
    COkarn2App app;
    StorageIF storage(app);
    storage.modifyStatus([](StorageStatus& s) { s.freeDiskSpace = int64_t{50'000} << 20; });
    SharedAlertSettings settings;
    settings.modify([](AlertSettings& s) {
        s.depthEnable = s.minDepthEnable = s.rollEnable = s.pitchEnable = 1;
        s.depthLevel = 100;
        s.minDepthLevel = 2;
        s.rollLevel = s.pitchLevel = 10;
        s.diskEnable = s.navigationEnable = 1;
    });
    AlerterControl alerter;
    StatusDataProcessor processor(settings, storage, [] { return 2; }, alerter);
    processor.takeSettings(settings.get());
    HeaderCopier copier;

    MessageProcessor statusBus("displayBus"), copyBus("displayBus");
    statusBus.start(kDefaultProcessorQueueSize, MessageProcessor::WorkerMode::Manual);
    copyBus.start(kDefaultProcessorQueueSize, MessageProcessor::WorkerMode::Manual);
    statusBus.addObserver(&processor);
    copyBus.addObserver(&copier);

    // The two channels of a ping, numbered as they are sent: no gaps, as in a survey.
    const SonarMessagePtr pings[] = {ping(0), ping(1)};

    Clock::duration statusTime{}, copyTime{};
    uint64_t messages = 0;
    for (auto _ : state) {
        const SonarMessage& m = *pings[messages % 2];
        const auto number = static_cast<uint32_t>(messages / 2 + 1);
        if (messages % kReadEvery == 0) processor.countRead();
        statusTime += deliver(statusBus, m, number);
        copyTime += deliver(copyBus, m, number);
        ++messages;
    }
    statusBus.removeObserver(&processor);
    copyBus.removeObserver(&copier);
    statusBus.stop();
    copyBus.stop();

    auto nsPerMessage = [&](Clock::duration d) {
        return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(messages);
    };
    const double status = nsPerMessage(statusTime);
    const double copy = nsPerMessage(copyTime);
    state.counters["status_ns_per_message"] = status;
    state.counters["header_copy_ns_per_message"] = copy;
    state.counters["status_over_header_copy"] = status / copy;
    state.counters["gaps"] = processor.snapshot().gapCount;
    if (copier.copied.load() != messages) state.SkipWithError("the header copier missed messages");
}
BENCHMARK(BM_StatusProcessorBesideHeaderCopy);

}  // namespace

BENCHMARK_MAIN();
