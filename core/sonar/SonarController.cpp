/*
 * Holds the state shared by the command passes, the setters and the reply handling, and gives
 * callers copies instead of references. Setters that count as a configuration change store under
 * recordMutex_ and raise the counter only afterwards, so a thread that sees the new count also
 * finds the new record. Single reported numbers are atomics read without a lock, while reported
 * lists and blocks are copied under reportMutex_. No function here holds two of the mutexes at
 * once, so there is no lock order to keep.
 */
#include "core/sonar/SonarController.h"

#include <algorithm>

namespace qv {

SonarController::SonarController(const SonarControllerDeps& deps)
    : commands_(deps.commands),
      app_(deps.app),
      general_(deps.general),
      host_(deps.host),
      sonarInputBus_(deps.sonarInputBus),
      bathymetry_(deps.bathymetry),
      transmit_(deps.transmit) {
    // Rates and gains are held times 1000: until the sonar reports, each slot has rates of 1.0, a
    // gain of 1.0 on channels 0 and 1, and 0 on the rest.
    for (int s = 0; s < kSonarSlotCount; ++s) {
        reportedPingRate_[s] = 1000;
        reportedAdcRate_[s] = 1000;
        sampleCountRequest_[s] = 0;
        for (int c = 0; c < kSonarChannelCount; ++c) reportedAdcGain_[s][c] = c < 2 ? 1000 : 0;
    }
    // responder_ and trigger_ start from their own initial values: Active 0, TriggerMode 0,
    // TriggerRate 1.0; master 20, no external trigger, automatic triggering on.
}

SubsystemConfig SonarController::getSubsystemConfig(int slot) const {
    std::lock_guard lock(recordMutex_);
    return current_[sonarSlot(slot)];
}

void SonarController::setSubsystemConfig(const SubsystemConfig& config, int slot) {
    {
        std::lock_guard lock(recordMutex_);
        current_[sonarSlot(slot)] = config;
        // Replies are matched by subsystem only to slots in use, so a slot takes no such report
        // until a record has first been stored.
        inUse_[sonarSlot(slot)] = true;
    }
    configChanges_.fetch_add(1);
}

bool SonarController::changeSubsystemConfig(int slot, const std::function<bool(SubsystemConfig&)>& change) {
    const int s = sonarSlot(slot);
    {
        std::lock_guard lock(recordMutex_);
        // The callback edits a copy, so returning false leaves the record in force untouched. It
        // must not call this controller's record getters, because recordMutex_ is not recursive.
        SubsystemConfig work = current_[s];
        if (!change(work)) return false;
        current_[s] = work;
        inUse_[s] = true;
    }
    configChanges_.fetch_add(1);
    return true;
}

uint32_t SonarController::changeSubsystemConfigs(
    const std::function<uint32_t(std::array<SubsystemConfig, kSonarSlotCount>&)>& change) {
    uint32_t changed = 0;
    {
        std::lock_guard lock(recordMutex_);
        std::array<SubsystemConfig, kSonarSlotCount> work = current_;
        // Bits above the last slot are dropped: with four slots the mask is 15, so a returned 0x12
        // becomes 0x02 and only slot 1 is stored. Edits to a slot whose bit is clear are lost with
        // the copy.
        changed = change(work) & ((1u << kSonarSlotCount) - 1);
        for (int s = 0; s < kSonarSlotCount; ++s) {
            if ((changed & (1u << s)) == 0) continue;
            current_[s] = work[s];
            inUse_[s] = true;
        }
    }
    if (changed != 0) configChanges_.fetch_add(1);
    return changed;
}

void SonarController::markPulseReselect(int slot, int32_t value) {
    std::lock_guard lock(recordMutex_);
    SubsystemConfig& c = current_[sonarSlot(slot)];
    // Test and write share one lock hold, so a selection switched off by another thread cannot be
    // switched on again in between.
    if (inUse_[sonarSlot(slot)] && c.PulseReselect >= 0) c.PulseReselect = value;
}

SubsystemConfig SonarController::getLastSentConfig(int slot) const {
    std::lock_guard lock(recordMutex_);
    return lastSent_[sonarSlot(slot)];
}

bool SonarController::slotInUse(int slot) const {
    std::lock_guard lock(recordMutex_);
    return inUse_[sonarSlot(slot)];
}

ResponderConfig SonarController::getResponderConfig() const {
    std::lock_guard lock(recordMutex_);
    return responder_;
}

void SonarController::setResponderConfig(const ResponderConfig& config) {
    {
        std::lock_guard lock(recordMutex_);
        responder_ = config;
    }
    configChanges_.fetch_add(1);
}

ResponderConfig SonarController::getLastSentResponderConfig() const {
    std::lock_guard lock(recordMutex_);
    return lastSentResponder_;
}

TriggerSelection SonarController::getSelectedSubsystem() const {
    std::lock_guard lock(recordMutex_);
    return trigger_;
}

void SonarController::setSelectedSubsystem(const TriggerSelection& selection) {
    {
        std::lock_guard lock(recordMutex_);
        trigger_ = selection;
    }
    // Raised before the configuration counter, so whoever notices that one move already sees the
    // trigger count moved too.
    triggerChanges_.fetch_add(1);
    configChanges_.fetch_add(1);
}

void SonarController::changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) {
    {
        std::lock_guard lock(recordMutex_);
        // Edits the live selection, not a copy, and both counters rise even if nothing was
        // changed.
        change(trigger_);
    }
    triggerChanges_.fetch_add(1);
    configChanges_.fetch_add(1);
}

SonarController::Snapshot SonarController::snapshot(int slot) const {
    std::lock_guard lock(recordMutex_);
    // One lock hold keeps the four parts consistent with each other. The slot is not mapped here,
    // so it must already be 0..3.
    return Snapshot{current_[slot], lastSent_[slot], inUse_[slot], trigger_};
}

int32_t SonarController::reportedPingRate(int slot) const {
    return reportedPingRate_[sonarSlot(slot)].load();
}

int32_t SonarController::reportedAdcRate(int slot) const {
    return reportedAdcRate_[sonarSlot(slot)].load();
}

int32_t SonarController::reportedAdcGain(int slot, int channel) const {
    if (channel < 0 || channel >= kSonarChannelCount) return 1;
    return reportedAdcGain_[sonarSlot(slot)][channel].load();
}

SonarHealthBlock SonarController::healthBlock() const {
    std::lock_guard lock(reportMutex_);
    return health_;
}

SystemTable SonarController::systemTable() const {
    std::lock_guard lock(reportMutex_);
    return systemTable_;
}

PulseListSnapshot SonarController::pulsesOf(int slot) const {
    std::lock_guard lock(reportMutex_);
    // The test is for a null pointer, so a pulse table holding no pulses still takes precedence
    // over the parsed list.
    return pulseTables_[slot] ? pulseTables_[slot] : parsedPulses_[slot];
}

PulseListSnapshot SonarController::pulseList(int slot) const { return pulsesOf(sonarSlot(slot)); }

int32_t SonarController::pulseListVersion(int slot) const {
    std::lock_guard lock(reportMutex_);
    return pulseListVersion_[sonarSlot(slot)];
}

int32_t SonarController::arrayChoicesVersion() const {
    std::lock_guard lock(reportMutex_);
    return arrayChoicesVersion_;
}

int32_t SonarController::arrayChoiceCount() const {
    std::lock_guard lock(reportMutex_);
    return arrayChoiceCount_;
}

int SonarController::arrayChoices(std::span<ArrayChoice> out) const {
    std::lock_guard lock(reportMutex_);
    const int n = std::min<int>(static_cast<int>(out.size()), arrayChoiceCount_);
    std::copy_n(arrayChoices_.begin(), n, out.begin());
    return n;
}

bool SonarController::arrayChoice(int index, ArrayChoice& out) const {
    std::lock_guard lock(reportMutex_);
    // The bound is the table's capacity, not arrayChoiceCount_, so true does not mean the latest
    // reply filled this record.
    if (index < 0 || index >= static_cast<int>(kArrayChoiceMaxEntries)) return false;
    out = arrayChoices_[index];
    return true;
}

bool SonarController::sampleCountRequested(int slot) const {
    return sampleCountRequest_[sonarSlot(slot)].load() != 0;
}

std::optional<SonarPortCorrection> SonarController::takePendingPortCorrection() {
    std::lock_guard lock(portMutex_);
    auto pending = pendingPorts_;
    // Copying leaves the optional filled; the reset under the same lock makes each recorded
    // correction go out once.
    pendingPorts_.reset();
    return pending;
}

}  // namespace qv
