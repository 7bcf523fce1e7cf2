#include "alarms/StatusDataProcessor.h"

#include <cmath>

#include "common/messages/MessageTypes.h"
#include "common/messages/SonarDataHeader.h"
#include "common/messages/SonarMessage.h"
#include "core/settings/StorageIF.h"
#include "alarms/Alerter.h"

namespace qv {

namespace {

// A ping period further than this from the smoothed one is taken at once.
constexpr float kPeriodJumpMs = 5.0f;
constexpr float kPeriodSmoothing = 0.01f;
// The navigation input's freshness while positions arrive.
constexpr int kPositionsFresh = 2;
constexpr int kMegabyteShift = 20;
constexpr uint32_t kMillisecondsPerDay = 86'400'000;

}  // namespace

StatusDataProcessor::StatusDataProcessor(const SharedAlertSettings& settings, StorageIF& storage,
                                         NavigationFreshness navigationFreshness, AlerterControl& alerter,
                                         DepthRuleSource depthRule)
    : shared_(settings),
      storage_(storage),
      navigationFreshness_(std::move(navigationFreshness)),
      alerter_(alerter),
      depthRule_(std::move(depthRule)) {}

void StatusDataProcessor::process(const SonarMessage* message, int32_t, int32_t) {
    if (!message) return;
    // New settings clear the bits before anything is evaluated with them.
    if (shared_.changeCount() != settings_.changeCount) {
        settings_ = shared_.get();
        alarmBits_.store(0);
    }
    if (message->header.type != SonarDataMessage) return;
    const int base = statusSlotBase(message->header.subsystem);
    if (base < 0) return;
    // A body too short for the ping header carries no statistics and raises nothing.
    const SonarDataHeader* header = sonarDataHeader(*message);
    if (!header) return;
    const int slot = base + message->header.channel;
    if (slot < StatusSnapshot::kSlots) updateSlot(slot, *header);
    const uint32_t reads = readCounter_.load(std::memory_order_relaxed);
    if (reads != evaluatedRead_) {
        evaluatedRead_ = reads;
        evaluateAlarms(*header);
    }
}

void StatusDataProcessor::updateSlot(int slot, const SonarDataHeader& header) {
    const auto s = static_cast<size_t>(slot);
    // The time of day starts again at midnight: a ping after it is a day later than the one
    // before it, not a negative (or, unsigned, a huge) time earlier.
    uint32_t sincePrevious = header.millisecondsToday - previousMs_[s];
    if (header.millisecondsToday < previousMs_[s]) sincePrevious += kMillisecondsPerDay;
    previousMs_[s] = header.millisecondsToday;
    const double intervalNs = header.sampleIntervalNs();

    std::lock_guard lock(snapshotMutex_);
    if (header.pingNumber != snapshot_.pingNumber[s] + 1) ++snapshot_.gapCount;
    snapshot_.pingNumber[s] = header.pingNumber;
    snapshot_.peakValue[s] = static_cast<uint16_t>(header.maxSampleValue);
    // An interval of 0 (outside data) has no rate: the slot keeps the one it had.
    if (intervalNs > 0.0) snapshot_.sampleRate[s] = static_cast<float>(1e9 / intervalNs);
    float& period = snapshot_.pingPeriod[s];
    const auto d = static_cast<float>(sincePrevious);
    if (std::fabs(d - period) > kPeriodJumpMs) period = d;
    else period = (1.0f - kPeriodSmoothing) * period + kPeriodSmoothing * d;
}

void StatusDataProcessor::evaluateAlarms(const SonarDataHeader& header) {
    const AlertSettings& s = settings_;
    bool sound = externalSound_.load() != 0;
    uint32_t bits = 0;
    auto raise = [&](uint32_t bit, int32_t audible) {
        bits |= bit;
        if (audible) sound = true;
    };

    // A depth the readouts call unknown sounds no alarm.
    const DepthRule rule = depthRule_ ? depthRule_() : DepthRule::Reported;
    if (const std::optional<double> depth =
            knownDepth(rule, header.depth / 1000.0, depthMeasured(header.validityFlags))) {
        if (s.depthEnable && *depth > s.depthLevel) raise(AlarmDepth, s.depthAudible);
        if (s.minDepthEnable && *depth < s.minDepthLevel) raise(AlarmDepth, s.minDepthAudible);
    }
    const double roll = header.roll * kDegreesPerAttitudeUnit;
    if (s.rollEnable && (roll < -s.rollLevel || roll > s.rollLevel)) raise(AlarmRoll, s.rollAudible);
    const double pitch = header.pitch * kDegreesPerAttitudeUnit;
    if (s.pitchEnable && (pitch < -s.pitchLevel || pitch > s.pitchLevel)) raise(AlarmPitch, s.pitchAudible);

    if (s.navigationEnable && navigationFreshness_ && !storage_.isPlayback() &&
        navigationFreshness_() != kPositionsFresh) {
        raise(AlarmNavigationLost, s.navigationAudible);
    }
    if (s.diskEnable && s.minDiskFree >= 0) {
        const int64_t freeMb = storage_.getStorageStatus().freeDiskSpace >> kMegabyteShift;
        if (freeMb <= s.minDiskFree) raise(AlarmDiskNearlyFull, s.diskAudible);
    }

    alarmBits_.store(bits);
    setAlarmSound(alerter_, sound);
}

StatusSnapshot StatusDataProcessor::snapshot() const {
    std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

float StatusDataProcessor::sampleRate(int slot) const {
    if (slot < 0 || slot >= StatusSnapshot::kSlots) slot = 0;
    std::lock_guard lock(snapshotMutex_);
    return snapshot_.sampleRate[static_cast<size_t>(slot)];
}

}  // namespace qv
