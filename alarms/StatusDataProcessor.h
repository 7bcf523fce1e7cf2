#pragma once
// The alarm processor on the displayBus: keeps the statistics of the latest pings per channel
// slot and raises the alarm bits from the ping headers, the playback state, the navigation
// input's freshness and the free space on the record disk.
//
// process runs on the displayBus worker; the readers of the snapshot, the alarm bits and the
// sample rates, and the external sound request, come from the user-interface thread. The
// snapshot crosses under a small lock, whole; the words are atomics. The alarms are evaluated
// at most once per read of the snapshot (the read counter), on the next sonar data message
// after it: nothing is evaluated while nobody reads and while no sonar data arrive.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/bus/MessageObserver.h"
#include "alarms/AlertSettings.h"
#include "alarms/StatusSnapshot.h"
#include "core/app/DepthRule.h"

namespace qv {

class StorageIF;
struct AlerterControl;
struct SonarDataHeader;

class StatusDataProcessor final : public MessageObserver {
public:
    // The navigation input's freshness: 2 while positions arrive (anything else raises the
    // navigation alarm outside playback); none: the navigation alarm is never raised.
    using NavigationFreshness = std::function<int()>;

    // The rule by which the depth alarm knows a ping's depth (the one the depth readouts and
    // the status line follow); none: the depth as reported.
    using DepthRuleSource = std::function<DepthRule()>;

    // All must outlive the processor.
    StatusDataProcessor(const SharedAlertSettings& settings, StorageIF& storage,
                        NavigationFreshness navigationFreshness, AlerterControl& alerter,
                        DepthRuleSource depthRule = {});

    void process(const SonarMessage* message, int32_t source, int32_t extra) override;

    // Takes the settings as they are now (before the processor goes onto the bus).
    void takeSettings(const AlertSettings& settings) { settings_ = settings; }

    // A reader took the snapshot or a sample rate: the next sonar data message evaluates.
    void countRead() { readCounter_.fetch_add(1, std::memory_order_relaxed); }
    StatusSnapshot snapshot() const;
    // The sample rate of slot 0..63; any other slot reads slot 0.
    float sampleRate(int slot) const;
    uint32_t alarmFlags() const { return alarmBits_.load(); }
    void setExternalSound(bool sound) { externalSound_.store(sound ? 1 : 0); }

private:
    // Raises the alarm bits from one ping's header and hands the sound on to the alerter
    // (bus worker).
    void evaluateAlarms(const SonarDataHeader& header);
    void updateSlot(int slot, const SonarDataHeader& header);

    const SharedAlertSettings& shared_;
    StorageIF& storage_;
    NavigationFreshness navigationFreshness_;
    AlerterControl& alerter_;
    DepthRuleSource depthRule_;

    // Bus worker only.
    AlertSettings settings_;
    uint32_t evaluatedRead_ = 0;
    std::array<uint32_t, StatusSnapshot::kSlots> previousMs_{};  // milliseconds of the day

    mutable std::mutex snapshotMutex_;
    StatusSnapshot snapshot_;  // guarded by snapshotMutex_

    std::atomic<uint32_t> alarmBits_{0};
    std::atomic<uint8_t> externalSound_{0};
    std::atomic<uint32_t> readCounter_{0};
};

}  // namespace qv
