#include "core/config/SubsystemTable.h"

#include <algorithm>
#include <array>

#include "core/app/SystemTypeTable.h"

namespace qv::config {

namespace {

using enum StepCondition;

constexpr StepEntry kLoadSteps[] = {
    {"GeneralSettings", "GeneralSettings::loadSettings", Always},
    {"DisplayStore", "DisplayStore::loadSettings", Always},
    // Where the COM ports live, before anything opens one.
    {"SerialDevices", "loadSerialDeviceSettings", Always},
    {"NavigationInput", "NavigationInput::loadSettings", Always},
    {"SonarIF", "SonarIF::loadSettings", Always},
    {"NetworkManager", "NetworkManager::loadSettings", Always},
    {"StorageIF", "StorageIF::loadSettings", Always},
    {"StatusMonitor", "StatusMonitor::loadSettings", Always},
    {"PrinterSettings", "PrinterSettings::loadSettings", Always},
    {"ImageCaptureSettings", "ImageCaptureSettings::loadSettings", Always},
    {"RemoteSerial", "RemoteSerial::loadSettings", Always},
    {"SerialOutput", "SerialOutput::loadSettings", Always},
    {"TarvikMessageReceiver", "TarvikMessageReceiver::loadSettings", Always},
    {"TarvikMessageNav", "TarvikMessageNav::loadSettings", Always},
    {"GapFiller", "loadGapFillerSettings", Always},
    {"NavFileRecorder", "NavFileRecorder::loadSettings", Always},
    {"BathyProcessingState", "BathyProcessingState::loadSettings", Bathymetry},
    {"BathyBinningSettings", "BathyBinningSettings::loadSettings", Bathymetry},
    {"MultipingSettings", "MultipingSettings::loadSettings", Multiping},
    {"VKRNivoletMulticastReceiver", "VKRNivoletMulticastReceiver::loadSettings", Type18},
};

// After the load steps: the serial ports whose settings the load moved are opened anew.
constexpr StepEntry kFollowLoadSteps[] = {
    {"CableCounterSerialReader", "CableCounterSerialReader::followLoadedSettings", Always},
    {"KPSerialReader", "KPSerialReader::followLoadedSettings", Always},
    {"USBLSerialReader", "USBLSerialReader::followLoadedSettings", Always},
    {"RemoteSerial", "RemoteSerial::followLoadedSettings", Always},
    {"SerialOutput", "SerialOutput::followLoadedSettings", Always},
};

constexpr StepEntry kSaveSteps[] = {
    {"DisplayStore", "DisplayStore::saveSettings", Always},
    {"StorageIF", "StorageIF::saveSettings", Always},
    {"StatusMonitor", "StatusMonitor::saveSettings", Always},
    {"GeneralSettings", "GeneralSettings::saveSettings", Always},
    {"NavigationInput", "NavigationInput::saveSettings", Always},
    {"SerialDevices", "saveSerialDeviceSettings", Always},
    {"SonarIF", "SonarIF::saveSettings", Always},
    {"NetworkManager", "NetworkManager::saveSettings", Always},
    {"PrinterSettings", "PrinterSettings::saveSettings", Always},
    {"ImageCaptureSettings", "ImageCaptureSettings::saveSettings", Always},
    {"RemoteSerial", "RemoteSerial::saveSettings", Always},
    {"SerialOutput", "SerialOutput::saveSettings", Always},
    {"TarvikMessageReceiver", "TarvikMessageReceiver::saveSettings", Always},
    {"TarvikMessageNav", "TarvikMessageNav::saveSettings", Always},
    {"GapFiller", "saveGapFillerSettings", Always},
    {"NavFileRecorder", "NavFileRecorder::saveSettings", Always},
    {"BathyProcessingState", "BathyProcessingState::saveSettings", Bathymetry},
    {"BathyBinningSettings", "BathyBinningSettings::saveSettings", Bathymetry},
    {"MultipingSettings", "MultipingSettings::saveSettings", Multiping},
    {"VKRNivoletMulticastReceiver", "VKRNivoletMulticastReceiver::saveSettings", Type18},
};

constexpr StepEntry kStartSteps[] = {
    {"GeneralSettings", "GeneralSettings::start", Always},
    {"DisplayStore", "DisplayStore::start", Always},
    {"NavigationInput", "NavigationInput::start", Always},
    {"SonarIF", "SonarIF::start", Always},
    {"StorageIF", "StorageIF::init", Always},
    {"StatusMonitor", "StatusMonitor::start", Always},
    {"PrinterSettings", "PrinterSettings::start", Always},
    {"ImageCaptureSettings", "ImageCaptureSettings::start", Always},
    {"SystemInfoStore", "SystemInfoStore::start", Always},
    {"RemoteSerial", "RemoteSerial::start", Always},
    {"SerialOutput", "SerialOutput::start", Always},
    {"Alerter", "StatusMonitor::createAlerter", Always},
    {"TopsideProcessors", "TopsideLinks::createProcessors", Always},
    {"TargetLink", "TargetLink::start", Always},
    {"CoverageFeed", "CoverageFeed::start", Always},
    {"DiagInterface", "DiagInterface::start", Always},
    {"TarvikMessageReceiver", "TarvikMessageReceiver::init", Always},
    {"TarvikMessageNav", "TarvikMessageNav::init", Always},
    {"GapFiller", "startGapFiller", Always},
    {"BathyProcessingState", "BathyProcessingState::start", Bathymetry},
    {"BathyBinningSettings", "BathyBinningSettings::start", Bathymetry},
    {"MultipingSettings", "MultipingSettings::startProcessor", Multiping},
    {"VKRNivoletMulticastReceiver", "VKRNivoletMulticastReceiver::start", Type18},
};

constexpr StepEntry kStopSteps[] = {
    {"CableCounterSerialReader", "CableCounterSerialReader::stop", Always},
    {"KPSerialReader", "KPSerialReader::stop", Always},
    {"USBLSerialReader", "USBLSerialReader::stop", Always},
    {"ModemConsoleMonitor", "ModemConsoleMonitor::stop", Always},
    {"DisplayStore", "DisplayStore::stop", Always},
    {"RemoteSerial", "RemoteSerial::stop", Always},
    {"SerialOutput", "SerialOutput::stop", Always},
    {"Alerter", "StatusMonitor::destroyAlerter", Always},
    {"TopsideProcessors", "deleteTopsideProcessors", Always},
    {"TargetLink", "TargetLink::stop", Always},
    {"CoverageFeed", "CoverageFeed::stop", Always},
    {"DiagInterface", "DiagInterface::stop", Always},
    {"PrinterSettings", "PrinterSettings::stop", Always},
    {"ImageCaptureSettings", "ImageCaptureSettings::stop", Always},
    {"TarvikMessageReceiver", "TarvikMessageReceiver::stop", Always},
    {"TarvikMessageNav", "TarvikMessageNav::stop", Always},
    {"GapFiller", "stopGapFiller", Always},
    {"NavFileRecorder", "NavFileRecorder::stop", Always},
    {"BathyProcessingState", "BathyProcessingState::deleteProcessor", Bathymetry},
    {"BathyBinningSettings", "BathyBinningSettings::stop", Bathymetry},
    {"VKRNivoletMulticastReceiver", "VKRNivoletMulticastReceiver::stop", Type18},
};

constexpr std::array kAllOperations = {Operation::Load, Operation::FollowLoad, Operation::Save,
                                       Operation::Start, Operation::Stop};

bool namedInAnyOrder(std::string_view subsystem) {
    return std::ranges::any_of(kAllOperations, [&](Operation operation) {
        return std::ranges::any_of(stepsOf(operation),
                                   [&](const StepEntry& step) { return step.subsystem == subsystem; });
    });
}

void runOn(Subsystem& subsystem, Operation operation) {
    switch (operation) {
    case Operation::Load: subsystem.loadSettings(); return;
    case Operation::FollowLoad: subsystem.followLoadedSettings(); return;
    case Operation::Save: subsystem.saveSettings(); return;
    case Operation::Start: subsystem.start(); return;
    case Operation::Stop: subsystem.stop(); return;
    }
}

}  // namespace

std::span<const StepEntry> stepsOf(Operation operation) {
    switch (operation) {
    case Operation::Load: return kLoadSteps;
    case Operation::FollowLoad: return kFollowLoadSteps;
    case Operation::Save: return kSaveSteps;
    case Operation::Start: return kStartSteps;
    case Operation::Stop: return kStopSteps;
    }
    return {};
}

bool conditionHolds(StepCondition condition, const StepContext& context) {
    switch (condition) {
    case Always: return true;
    case Bathymetry: return context.bathyFrequency != 0;
    case Multiping: return systemTypeTraits(context.systemType).multiPingController;
    case Type18: return systemTypeTraits(context.systemType).iceProfiling;
    }
    return false;
}

bool SubsystemTable::add(std::string_view name, Subsystem& subsystem) {
    if (!namedInAnyOrder(name)) return false;
    return subsystems_.emplace(std::string(name), &subsystem).second;
}

void SubsystemTable::remove(std::string_view name) {
    if (auto found = subsystems_.find(name); found != subsystems_.end()) subsystems_.erase(found);
}

bool SubsystemTable::has(std::string_view name) const { return subsystems_.find(name) != subsystems_.end(); }

bool SubsystemTable::isWired(std::string_view callee) const {
    for (Operation operation : kAllOperations)
        for (const StepEntry& step : stepsOf(operation))
            if (step.callee == callee) return has(step.subsystem);
    return false;
}

void SubsystemTable::run(Operation operation, const StepContext& context) const {
    for (const StepEntry& step : stepsOf(operation)) {
        if (!conditionHolds(step.condition, context)) continue;
        auto found = subsystems_.find(step.subsystem);
        if (found != subsystems_.end()) runOn(*found->second, operation);
    }
}

std::vector<std::string> SubsystemTable::unwiredSteps() const {
    std::vector<std::string> missing;
    for (Operation operation : kAllOperations) {
        for (const StepEntry& step : stepsOf(operation)) {
            if (has(step.subsystem)) continue;
            if (std::ranges::find(missing, step.callee) == missing.end())
                missing.emplace_back(step.callee);
        }
    }
    return missing;
}

SubsystemRegistration::SubsystemRegistration(SubsystemTable& table, std::string_view name, Subsystem& subsystem)
    : table_(table), name_(name), added_(table.add(name, subsystem)) {}

SubsystemRegistration::~SubsystemRegistration() {
    if (added_) table_.remove(name_);
}

}  // namespace qv::config
