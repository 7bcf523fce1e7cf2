#include "display/multiping/MultipingSettings.h"

#include "common/settings/ProfileSection.h"
#include "core/app/COkarn2App.h"
#include "core/bus/MessageProcessor.h"
#include "display/multiping/MultipingSBSonarProcessor.h"
#include "display/multiping/MultipingSonar.h"

namespace qv {

namespace {

template <class T>
T inRange(T value, T low, T high, T fallback) {
    return value >= low && value <= high ? value : fallback;
}

}  // namespace

MultipingSettings::MultipingSettings(const COkarn2App& app, MessageProcessor& displayBus, MultipingSonar& sonar,
                                     GeneralSettings& general)
    : app_(app), bus_(displayBus), sonar_(sonar), general_(general) {}

MultipingSettings::~MultipingSettings() {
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
    r.Algorithm = inRange(section.readIntOrStore("Algorithm", defaults.Algorithm, true), 0, 1, defaults.Algorithm);
    r.WatercolumnPerPing = inRange(section.readFloatOrStore("WatercolumnPerPing", defaults.WatercolumnPerPing, true),
                                   5.0f, 10000.0f, defaults.WatercolumnPerPing);
    r.SBPerPing = inRange(section.readFloatOrStore("SBPerPing", defaults.SBPerPing, true), 10.0f, 250.0f,
                          defaults.SBPerPing);
    r.UpdateInterval = inRange(section.readIntOrStore("UpdateInterval", defaults.UpdateInterval, true), 1, 120,
                               defaults.UpdateInterval);
    r.Hysteresis = inRange(section.readFloatOrStore("Hysteresis", defaults.Hysteresis, true), 5.0f, 100.0f,
                           defaults.Hysteresis);
    set(r);
    const int32_t pulseMode = r.Algorithm == 1 ? 1 : 0;
    sonar_.changeSubBottomConfig([pulseMode](SubsystemConfig& slot0) { slot0.PulseMode = pulseMode; });
}

void MultipingSettings::saveSettings() {
    const MultipingRecord r = get();
    settings::ProfileSection section(app_.profile(), kSection);
    section.writeInt("Algorithm", r.Algorithm);
    section.writeFloat("WatercolumnPerPing", r.WatercolumnPerPing);
    section.writeFloat("SBPerPing", r.SBPerPing);
    section.writeInt("UpdateInterval", r.UpdateInterval);
    section.writeFloat("Hysteresis", r.Hysteresis);
}

void MultipingSettings::startProcessor() {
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
