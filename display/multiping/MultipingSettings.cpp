/*
 * Keeps the multi-ping record, loads it from and saves it to the profile, and runs the processor
 * that acts on it. Writers change the record under mutex_ and raise the change count; the
 * processor compares that atomic count without the lock and fetches a fresh copy with get when it
 * differs. Loading goes through set, so it counts as a change too.
 */
#include "display/multiping/MultipingSettings.h"

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "display/multiping/MultipingSBSonarProcessor.h"
#include "display/multiping/MultipingSonar.h"

namespace qv {

MultipingSettings::MultipingSettings(const COkarn2App& app, MessageProcessor& displayBus, MultipingSonar& sonar,
                                     GeneralSettings& general)
    : app_(app), bus_(displayBus), sonar_(sonar), general_(general) {}

MultipingSettings::~MultipingSettings() {
    // The bus was given a raw pointer to the processor, so it must be taken off before processor_
    // is destroyed.
    stop();
}

MultipingRecord MultipingSettings::get() const {
    std::lock_guard lock(mutex_);
    return record_;
}

void MultipingSettings::set(const MultipingRecord& record) {
    std::lock_guard lock(mutex_);
    const int32_t count = record_.changeCount + 1;
    record_ = record;
    record_.changeCount = count;
    algorithm_.store(record.Algorithm);
    // Stored inside the lock: a worker that sees the new count and calls get waits for the lock
    // and receives this record or a later one.
    changeCount_.store(count);
}

void MultipingSettings::setAlgorithm(int32_t algorithm) {
    std::lock_guard lock(mutex_);
    record_.Algorithm = algorithm;
    algorithm_.store(algorithm);
    changeCount_.store(++record_.changeCount);
}

MultipingStatus MultipingSettings::getProcessorStatus() const {
    return processor_ ? processor_->status() : MultipingStatus{};
}

void MultipingSettings::loadSettings() {
    settings::ProfileSection section(app_.profile(), kSection);
    const MultipingRecord defaults;
    MultipingRecord r;
    // Each value outside its row of the table of numeric keys takes its default.
    r.Algorithm = section.readIntOrStore("Algorithm", defaults.Algorithm, true);
    r.WatercolumnPerPing = section.readFloatOrStore("WatercolumnPerPing", defaults.WatercolumnPerPing, true);
    r.SBPerPing = section.readFloatOrStore("SBPerPing", defaults.SBPerPing, true);
    r.UpdateInterval = section.readIntOrStore("UpdateInterval", defaults.UpdateInterval, true);
    r.Hysteresis = section.readFloatOrStore("Hysteresis", defaults.Hysteresis, true);
    set(r);
    const int32_t pulseMode = r.Algorithm == 1 ? 1 : 0;
    sonar_.changeSubBottomConfig([pulseMode](SubsystemConfig& slot0) { slot0.PulseMode = pulseMode; });
}

void MultipingSettings::saveSettings() {
    // Works on a copy, so the lock is not held during the profile writes.
    const MultipingRecord r = get();
    settings::ProfileSection section(app_.profile(), kSection);
    section.writeInt("Algorithm", r.Algorithm);
    section.writeFloat("WatercolumnPerPing", r.WatercolumnPerPing);
    section.writeFloat("SBPerPing", r.SBPerPing);
    section.writeInt("UpdateInterval", r.UpdateInterval);
    section.writeFloat("Hysteresis", r.Hysteresis);
}

void MultipingSettings::startProcessor() {
    // Made once and kept over stop, so a restart registers the same processor with its state and
    // status.
    if (!processor_) processor_ = std::make_unique<MultipingSBSonarProcessor>(*this, sonar_, general_);
    if (registered_) return;
    bus_.addObserver(processor_.get());
    registered_ = true;
}

void MultipingSettings::stop() {
    if (!registered_) return;
    bus_.removeObserver(processor_.get());
    registered_ = false;
}

}  // namespace qv
