#include "core/config/SubsystemTable.h"

#include <algorithm>
#include <array>

#include "core/app/SystemTypeTable.h"

namespace qv::config {

namespace {

using enum StepCondition;

constexpr StepEntry kLoadSteps[] = {
    {"GeneralSettings::loadSettings", Always},
    {"DisplayStore::loadSettings", Always},
    {"NavigationInput::loadSettings", Always},
    {"SonarIF::loadSettings", Always},
    {"NetworkManager::loadSettings", Always},
    {"StorageIF::loadSettings", Always},
    {"StatusMonitor::loadSettings", Always},
    {"PrinterSettings::loadSettings", Always},
    {"ImageCaptureSettings::loadSettings", Always},
    {"RemoteSerial::loadSettings", Always},
    {"SerialOutput::loadSettings", Always},
    {"TarvikMessageReceiver::loadSettings", Always},
    {"TarvikMessageNav::loadSettings", Always},
    {"loadGapFillerSettings", Always},
    {"NavFileRecorder::loadSettings", Always},
    {"BathyProcessingState::loadSettings", Bathymetry},
    {"BathyBinningSettings::loadSettings", Bathymetry},
    {"MultipingSettings::loadSettings", Multiping},
    {"VKRNivoletMulticastReceiver::loadSettings", Type18},
};

constexpr StepEntry kSaveSteps[] = {
    {"DisplayStore::saveSettings", Always},
    {"StorageIF::saveSettings", Always},
    {"StatusMonitor::saveSettings", Always},
    {"GeneralSettings::saveSettings", Always},
    {"NavigationInput::saveSettings", Always},
    {"SonarIF::saveSettings", Always},
    {"NetworkManager::saveSettings", Always},
    {"PrinterSettings::saveSettings", Always},
    {"ImageCaptureSettings::saveSettings", Always},
    {"RemoteSerial::saveSettings", Always},
    {"SerialOutput::saveSettings", Always},
    {"TarvikMessageReceiver::saveSettings", Always},
    {"TarvikMessageNav::saveSettings", Always},
    {"saveGapFillerSettings", Always},
    {"NavFileRecorder::saveSettings", Always},
    {"BathyProcessingState::saveSettings", Bathymetry},
    {"BathyBinningSettings::saveSettings", Bathymetry},
    {"MultipingSettings::saveSettings", Multiping},
    {"VKRNivoletMulticastReceiver::saveSettings", Type18},
};

constexpr StepEntry kStartSteps[] = {
    {"GeneralSettings::start", Always},
    {"DisplayStore::start", Always},
    {"NavigationInput::start", Always},
    {"SonarIF::start", Always},
    {"StorageIF::init", Always},
    {"StatusMonitor::start", Always},
    {"PrinterSettings::start", Always},
    {"ImageCaptureSettings::start", Always},
    {"SystemInfoStore::start", Always},
    {"RemoteSerial::start", Always},
    {"SerialOutput::start", Always},
    {"StatusMonitor::createAlerter", Always},
    {"TopsideLinks::createProcessors", Always},
    {"TargetLink::start", Always},
    {"CoverageFeed::start", Always},
    {"DiagInterface::start", Always},
    {"TarvikMessageReceiver::init", Always},
    {"TarvikMessageNav::init", Always},
    {"startGapFiller", Always},
    {"BathyProcessingState::start", Bathymetry},
    {"BathyBinningSettings::start", Bathymetry},
    {"MultipingSettings::startProcessor", Multiping},
    {"VKRNivoletMulticastReceiver::start", Type18},
};

constexpr StepEntry kStopSteps[] = {
    {"CableCounterSerialReader::stop", Always},
    {"KPSerialReader::stop", Always},
    {"DisplayStore::stop", Always},
    {"RemoteSerial::stop", Always},
    {"SerialOutput::stop", Always},
    {"StatusMonitor::destroyAlerter", Always},
    {"deleteTopsideProcessors", Always},
    {"TargetLink::stop", Always},
    {"CoverageFeed::stop", Always},
    {"DiagInterface::stop", Always},
    {"PrinterSettings::stop", Always},
    {"ImageCaptureSettings::stop", Always},
    {"TarvikMessageReceiver::stop", Always},
    {"TarvikMessageNav::stop", Always},
    {"stopGapFiller", Always},
    {"NavFileRecorder::stop", Always},
    {"BathyProcessingState::deleteProcessor", Bathymetry},
    {"BathyBinningSettings::stop", Bathymetry},
    {"VKRNivoletMulticastReceiver::stop", Type18},
};

constexpr std::array kAllOperations = {Operation::Load, Operation::Save, Operation::Start,
                                       Operation::Stop};

bool namedInAnyOrder(std::string_view callee) {
    return std::ranges::any_of(kAllOperations, [&](Operation operation) {
        return std::ranges::any_of(stepsOf(operation),
                                   [&](const StepEntry& step) { return step.callee == callee; });
    });
}

}  // namespace

std::span<const StepEntry> stepsOf(Operation operation) {
    switch (operation) {
    case Operation::Load: return kLoadSteps;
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

bool SubsystemTable::wire(std::string_view callee, Callee function) {
    if (!function || !namedInAnyOrder(callee)) return false;
    callees_.insert_or_assign(std::string(callee), std::move(function));
    return true;
}

bool SubsystemTable::isWired(std::string_view callee) const {
    return callees_.find(callee) != callees_.end();
}

void SubsystemTable::clear() { callees_.clear(); }

void SubsystemTable::run(Operation operation, const StepContext& context) const {
    for (const StepEntry& step : stepsOf(operation)) {
        if (!conditionHolds(step.condition, context)) continue;
        auto found = callees_.find(step.callee);
        if (found != callees_.end()) found->second();
    }
}

std::vector<std::string> SubsystemTable::unwiredSteps() const {
    std::vector<std::string> missing;
    for (Operation operation : kAllOperations) {
        for (const StepEntry& step : stepsOf(operation)) {
            if (isWired(step.callee)) continue;
            if (std::ranges::find(missing, step.callee) == missing.end())
                missing.emplace_back(step.callee);
        }
    }
    return missing;
}

SubsystemTable& subsystemTable() {
    static SubsystemTable table;
    return table;
}

}  // namespace qv::config
