// The settings and senders of the user-interface thread against the bus workers that read
// them: run under the thread sanitizer.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "core/sonar/MultiPulseController.h"
#include "core/sonar/SonarCommandSink.h"
#include "core/sonarif/SonarIF.h"
#include "tests/display/multiping/MultipingFixture.h"

namespace qv {
namespace {

// Counts the commands posted to it and keeps the body size of the last calibration message. The
// mutex guards both fields, as commands may be posted on one thread while another reads the
// totals.
class CountingSink final : public SonarCommandSink {
public:
    int postSonarCommand(uint16_t type, uint8_t, uint8_t, uint8_t, std::span<const uint8_t> body) override {
        std::lock_guard lock(mutex_);
        ++posted;
        // Other message types are counted but leave the size alone, so the final check sees a
        // calibration body whichever command came last.
        if (type == MultiPulseCalibrationMessage) lastSize = body.size();
        return 0;
    }
    int forwardSonarMessage(const SonarMessage&) override { return 0; }
    std::mutex mutex_;
    int posted = 0;
    size_t lastSize = 0;
};

// This thread rewrites the settings and reads the status while the bus worker handles pings that
// depend on both.
TEST(ControlThreads, MultipingSettingsChangeWhileTheDisplayBusRuns) {
    test::TempDir tmp;
    test::ProgramBasics basics{tmp.file("settings.ini"), 5};
    basics.general.WaterSoundSpeed = 1500.0f;
    MessageProcessor bus("displayBus");
    test::RecordingSonar sonar;
    // The pulse needs a length: with a length of zero the processor never updates, and the wait
    // below would time out.
    sonar.setPulse(0.010f, 50.0f);
    MultipingSettings settings(basics.app, bus, sonar, basics.general);
    settings.set({.Algorithm = 1, .UpdateInterval = 1});
    settings.startProcessor();
    ASSERT_TRUE(bus.start());
    for (int i = 0; i < 300; ++i) {
        MultipingRecord r = settings.get();
        r.Hysteresis = static_cast<float>(5 + i % 50);
        // The algorithm is off on each seventh pass, 43 of the 300, so the processor is also
        // switched off and on again while pings arrive.
        r.Algorithm = i % 7 == 0 ? 0 : 1;
        settings.set(r);
        bus.postMessage(test::subBottomPing(150'000 + i * 100), MessageSourceSonarData);
        (void)settings.getProcessorStatus();
    }
    // Settled: the next pings give an update.
    settings.set({.Algorithm = 1});
    // One computation takes several pings, so each poll posts another one instead of relying on a
    // fixed number sent beforehand.
    EXPECT_TRUE(test::waitUntil([&] {
        bus.postMessage(test::subBottomPing(150'000), MessageSourceSonarData);
        return settings.getProcessorStatus().updates > 0;
    }));
    settings.stop();
    bus.stop();
}

// Three threads meet here: this one sends commands, a second posts replies, and the bus worker
// hands those replies to the controller that this thread is using.
TEST(ControlThreads, MultipulseSendersWhileRepliesArrive) {
    test::ProgramBasics basics{{}, 1};
    MessageProcessor bus("commandBus");
    CountingSink sink;
    // The facade's door over the counting sink; no link, so nothing of the facade's own goes.
    SonarIF facade{SonarIFDeps{sink, basics.app, basics.general, [] { return int32_t{0}; }}};
    MultiPulseController controller(bus, facade.commandsAfterChanges(), basics.app);
    ASSERT_TRUE(bus.start());
    std::thread replies([&] {
        for (int i = 0; i < 300; ++i) {
            SonarMessagePtr m = makeMessage(MultiPulseCalibrationMessage, kMultiPulseCalibrationBodySize, CommandReply);
            // Each reply is filled with one repeated byte, i modulo 256, so successive replies
            // differ and the stored record really changes.
            std::memset(m->body().data(), i & 0xFF, kMultiPulseCalibrationBodySize);
            while (bus.postMessage(std::move(m), MessageSourceSonarCommand) != kPostQueued) std::this_thread::yield();
        }
    });
    for (int i = 0; i < 300; ++i) {
        controller.setSeafloorOffset(static_cast<float>(i % 40));
        // Runs from 1 to 20, never 0.
        controller.setRegionSize(static_cast<float>(1 + i % 20));
        controller.calibratePower(i);
        (void)controller.record();
    }
    replies.join();
    // The join only proves that the replies are queued. The worker may still be handling them, so
    // the count is awaited before the bus stops.
    EXPECT_TRUE(test::waitUntil([&] { return controller.replyCount() == 300; }));
    bus.stop();
    std::lock_guard lock(sink.mutex_);
    // 300 passes of three senders: each call posts exactly one command, and the replies cause
    // none.
    EXPECT_EQ(sink.posted, 900);
    EXPECT_EQ(sink.lastSize, kMultiPulseCalibrationBodySize);
}

}  // namespace
}  // namespace qv
