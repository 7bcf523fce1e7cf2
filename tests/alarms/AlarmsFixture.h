#pragma once
// The alarm function as the program builds it, on a real displayBus stepped by the test (no
// bus thread), with the real storage object and a navigation freshness the test sets, and a
// tone sink that records what the alerter plays.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"
#include "core/bus/MessageProcessor.h"
#include "core/settings/StorageIF.h"
#include "alarms/StatusMonitor.h"
#include "platform/Clock.h"
#include "platform/ToneSink.h"
#include "tests/support/ProgramBasics.h"
#include "tests/support/TempDir.h"

namespace qv::test {

// Records every tone with the program-clock time it started; onTone (when set) runs with the
// number of the tone (1, 2, ...) before the sink returns.
class RecordingToneSink final : public platform::ToneSink {
public:
    struct Tone {
        uint32_t frequencyHz;
        uint32_t durationMs;
        int64_t startMs;
        bool operator==(const Tone&) const = default;
    };

    void playTone(uint32_t frequencyHz, uint32_t durationMs) override {
        size_t count;
        {
            std::lock_guard lock(mutex_);
            tones_.push_back({frequencyHz, durationMs, platform::clock().monotonicMs()});
            count = tones_.size();
        }
        if (onTone) onTone(count);
    }
    std::vector<Tone> tones() const {
        std::lock_guard lock(mutex_);
        return tones_;
    }
    size_t count() const {
        std::lock_guard lock(mutex_);
        return tones_.size();
    }

    std::function<void(size_t)> onTone;

private:
    mutable std::mutex mutex_;
    std::vector<Tone> tones_;
};

struct Ping {
    uint8_t subsystem = SubsystemSideScan0;
    uint8_t channel = 0;
    uint32_t pingNumber = 1;
    uint32_t millisecondsToday = 0;
    int32_t depthMm = 0;
    int16_t roll = 0;
    int16_t pitch = 0;
    uint32_t sampleIntervalNs = 20'000;
    int16_t peak = 0;
    uint16_t validity = 0;  // DataHeaderValidity bits
    uint16_t type = SonarDataMessage;
    uint32_t bodyBytes = kSonarDataHeaderSize + 64;
};

inline SonarMessagePtr makePing(const Ping& p) {
    SonarMessagePtr m = makeMessage(p.type, p.bodyBytes, CommandReply);
    m->header.subsystem = p.subsystem;
    m->header.channel = p.channel;
    SonarDataHeader h{};
    h.pingNumber = p.pingNumber;
    h.millisecondsToday = p.millisecondsToday;
    h.depth = p.depthMm;
    h.roll = p.roll;
    h.pitch = p.pitch;
    h.sampleInterval = p.sampleIntervalNs;
    h.maxSampleValue = p.peak;
    h.validityFlags = p.validity;
    if (p.bodyBytes >= kSonarDataHeaderSize) {
        h.writeTo(m->body());
    } else {
        // The start of a header, as a truncated message carries it.
        std::vector<uint8_t> whole(kSonarDataHeaderSize);
        h.writeTo(whole);
        std::memcpy(m->body().data(), whole.data(), p.bodyBytes);
    }
    return m;
}

// The status monitor on its storage record and bus, nothing started: what the dialogs that edit
// the alarm record stand on.
struct MonitorOnStorage {
    ProgramBasics basics;
    StorageIF storage{basics.app};
    MessageProcessor bus{"displayBus"};
    RecordingToneSink tones;
    StatusMonitor monitor{{.profile = basics.app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [] { return 2; },
                           .tones = tones}};
};

class AlarmsTest : public TempDirTest {
protected:
    AlarmsTest() {
        bus.start(kDefaultProcessorQueueSize, MessageProcessor::WorkerMode::Manual);
        setFreeMegabytes(100'000);
    }

    // Posts a message and dispatches everything queued.
    void deliver(SonarMessagePtr m) {
        ASSERT_EQ(bus.postMessage(std::move(m), MessageSourceDisplay), kPostQueued);
        while (bus.step() == MessageProcessor::StepResult::Message) {
        }
    }
    void deliver(const Ping& p) { deliver(makePing(p)); }

    void setFreeMegabytes(double mb) {
        storage.modifyStatus([&](StorageStatus& s) { s.freeDiskSpace = static_cast<int64_t>(mb * 1024 * 1024); });
    }
    void setPlayback(bool on) {
        storage.modifyControl([&](StorageControl& c) { c.playbackCommand = on ? PlaybackPlay : PlaybackStop; });
    }
    // Settings with every alarm off that the test then turns on.
    AlertSettings quietSettings() {
        AlertSettings s = monitor.getAlertSettings();
        s.navigationEnable = 0;
        s.diskEnable = 0;
        return s;
    }

    ProgramBasics basics{tmp.file("settings.ini")};
    StorageIF storage{basics.app};
    std::atomic<int> freshness{2};
    std::atomic<DepthRule> depthRule{DepthRule::Reported};
    MessageProcessor bus{"displayBus"};
    RecordingToneSink tones;
    StatusMonitor monitor{{.profile = basics.app.profile(),
                           .displayBus = bus,
                           .storage = storage,
                           .navigationFreshness = [this] { return freshness.load(); },
                           .depthRule = [this] { return depthRule.load(); },
                           .tones = tones}};
};

}  // namespace qv::test
