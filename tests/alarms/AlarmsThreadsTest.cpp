// The alarm processor on a running displayBus, fed from another thread, while the
// user-interface thread reads snapshots, changes the settings and requests the sound, and the
// beeper plays: every value crosses whole (run under the thread sanitizer too).
#include <gtest/gtest.h>

#include <thread>

#include "core/bus/BusObservation.h"
#include "platform/Event.h"
#include "tests/alarms/AlarmsFixture.h"
#include "tests/support/Wait.h"

namespace qv {
namespace {

// Runs the status monitor on a live bus with three parties at work: a sender posting 3,000 pings
// on each of two channels, the beeper, and the test thread acting as the user interface. The test
// thread polls snapshots and changes settings until the observer, whose count is atomic because
// that thread reads it, has seen all 6,000 messages. Final values are checked only after the
// sender is joined and the bus stopped.
class Delivered final : public MessageObserver {
public:
    void postProcess(const SonarMessage* m, int32_t, int32_t) override {
        if (m) count.fetch_add(1);
    }
    std::atomic<uint32_t> count{0};
};

// Takes a moment per tone, as a device would.
class PacedToneSink final : public platform::ToneSink {
public:
    void playTone(uint32_t, uint32_t) override {
        played.fetch_add(1);
        // Nothing sets this event, so the wait is simply a short pause.
        pace.wait(1);
    }
    std::atomic<int> played{0};
    platform::Event pace;
};

TEST(AlarmsThreads, TheProcessorOnARunningBusAndTheReadersShareOnlyWholeValues) {
    test::TempDir tmp;
    test::ProgramBasics basics(tmp.file("settings.ini"));
    StorageIF storage{basics.app};
    std::atomic<int> freshness{2};
    MessageProcessor bus("displayBus");
    PacedToneSink tones;
    StatusMonitor monitor{{.profile = basics.app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [&] { return freshness.load(); },
                           .tones = tones}};
    monitor.start();
    monitor.createAlerter();
    Delivered delivered;
    BusObservation counting(bus, delivered);
    ASSERT_TRUE(bus.start());

    constexpr uint32_t kPings = 3000;
    std::atomic<int> reads{0};
    std::thread sonar([&] {
        for (uint32_t n = 1; n <= kPings; ++n) {
            // Every 100 pings the reader has its turn, so reads and pings interleave.
            if (n % 100 == 0) {
                // Waits for at least one read after this point. The last wait, at ping 3000, comes
                // before that ping is posted, so the reader cannot yet have reached the full count
                // and left its loop.
                const int before = reads.load();
                test::waitUntil([&] { return reads.load() > before; });
            }
            for (uint8_t channel : {0, 1}) {
                SonarMessagePtr m = test::makePing({.subsystem = SubsystemSideScan1,
                                                    .channel = channel,
                                                    .pingNumber = n,
                                                    .millisecondsToday = n * 100,
                                                    .depthMm = n % 2 ? 50'000 : 1'000});
                while (bus.postMessage(std::move(m), MessageSourceDisplay) != kPostQueued) std::this_thread::yield();
            }
        }
    });

    // The user-interface thread's part.
    AlertSettings s = monitor.getAlertSettings();
    s.depthEnable = 1;
    s.depthLevel = 10;
    s.depthAudible = 1;
    monitor.setAlertSettings(s);
    uint32_t bitsSeen = 0;
    uint32_t lastPing = 0;
    bool monotonic = true;
    const bool done = test::waitUntil([&] {
        const StatusSnapshot snap = monitor.getStatusSnapshot();
        monotonic = monotonic && snap.pingNumber[4] >= lastPing;
        lastPing = snap.pingNumber[4];
        // Bits come and go with the ping evaluated, and the last ping is a shallow one, so they
        // are gathered over all the reads.
        bitsSeen |= monitor.getAlarmFlags();
        monitor.getSampleRate(5);
        const int n = reads.fetch_add(1) + 1;
        if (n % 5 == 0) {
            s = monitor.getAlertSettings();
            // Both limits lie between the depths sent, 1 m on even pings and 50 m on odd ones, so
            // the change never alters which pings are too deep.
            s.depthLevel = s.depthLevel == 10 ? 20 : 10;
            monitor.setAlertSettings(s);
            monitor.setExternalAlarmSound(n % 10 == 0);
            freshness = n % 3;
        }
        return delivered.count.load() == 2 * kPings;
    }, 60'000);
    // Joined before the assertion, which returns from the test on failure: destroying a thread
    // that is still joinable would end the whole program.
    sonar.join();
    ASSERT_TRUE(done) << delivered.count.load();
    bus.stop();
    monitor.destroyAlerter();

    const StatusSnapshot last = monitor.getStatusSnapshot();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(last.pingNumber[4], kPings);
    EXPECT_EQ(last.pingNumber[5], kPings);
    EXPECT_EQ(last.gapCount, 0u);
    // Ping n carries the time n * 100 ms, so even the first difference, taken from 0, is 100.
    EXPECT_FLOAT_EQ(last.pingPeriod[4], 100.0f);
    EXPECT_FLOAT_EQ(last.sampleRate[5], 50'000.0f);
    EXPECT_NE(bitsSeen & AlarmDepth, 0u);
}

}  // namespace
}  // namespace qv
