/*
 * Drives the subsystems through loading, following a load, saving, starting and stopping, each in
 * an order laid down in a constant table. Registered objects sit in an array indexed by their id;
 * a run walks the operation's table, skips steps whose condition fails or whose slot is empty, and
 * calls the matching virtual method on the rest. The callee texts serve only the reports of what
 * is not connected and take no part in the dispatch. Objects must therefore be registered before
 * the run that should reach them, and removed before they are destroyed, since the array holds
 * plain pointers.
 */
#include "core/config/SubsystemTable.h"

#include <algorithm>
#include <array>

#include "core/app/SystemTypeTable.h"

namespace qv::config {

namespace {

using enum StepCondition;
using Id = SubsystemId;

// An entry's place is its turn in the run. The callee is only a label: GapFiller's step here says
// loadGapFillerSettings, yet what runs is loadSettings() of the object registered under that id.
constexpr StepEntry kLoadSteps[] = {
    {Id::GeneralSettings, "GeneralSettings::loadSettings", Always},
    {Id::DisplaySettings, "DisplaySettings::loadSettings", Always},
    // Where the COM ports live, before anything opens one.
    {Id::SerialDevices, "loadSerialDeviceSettings", Always},
    {Id::NavigationInput, "NavigationInput::loadSettings", Always},
    {Id::SonarIF, "SonarIF::loadSettings", Always},
    {Id::NetworkManager, "NetworkManager::loadSettings", Always},
    {Id::StorageIF, "StorageIF::loadSettings", Always},
    {Id::StatusMonitor, "StatusMonitor::loadSettings", Always},
    {Id::PrinterSettings, "PrinterSettings::loadSettings", Always},
    {Id::ImageCaptureSettings, "ImageCaptureSettings::loadSettings", Always},
    {Id::RemoteSerial, "RemoteSerial::loadSettings", Always},
    {Id::SerialOutput, "SerialOutput::loadSettings", Always},
    {Id::TarvikMessageReceiver, "TarvikMessageReceiver::loadSettings", Always},
    {Id::TarvikMessageNav, "TarvikMessageNav::loadSettings", Always},
    {Id::GapFiller, "loadGapFillerSettings", Always},
    {Id::NavFileRecorder, "NavFileRecorder::loadSettings", Always},
    {Id::BathyProcessingState, "BathyProcessingState::loadSettings", Bathymetry},
    {Id::BathyBinningSettings, "BathyBinningSettings::loadSettings", Bathymetry},
    {Id::MultipingSettings, "MultipingSettings::loadSettings", Multiping},
    {Id::VKRNivoletMulticastReceiver, "VKRNivoletMulticastReceiver::loadSettings", Type18},
};

// After the load steps: the serial ports whose settings the load moved are opened anew.
constexpr StepEntry kFollowLoadSteps[] = {
    {Id::CableCounterSerialReader, "CableCounterSerialReader::followLoadedSettings", Always},
    {Id::KPSerialReader, "KPSerialReader::followLoadedSettings", Always},
    {Id::USBLSerialReader, "USBLSerialReader::followLoadedSettings", Always},
    {Id::RemoteSerial, "RemoteSerial::followLoadedSettings", Always},
    {Id::SerialOutput, "SerialOutput::followLoadedSettings", Always},
};

// Covers the same subsystems under the same conditions as the load steps, in a different order. A
// subsystem added to one of the two tables normally belongs in the other, or its settings are
// written and not read back, or the reverse.
constexpr StepEntry kSaveSteps[] = {
    {Id::DisplaySettings, "DisplaySettings::saveSettings", Always},
    {Id::StorageIF, "StorageIF::saveSettings", Always},
    {Id::StatusMonitor, "StatusMonitor::saveSettings", Always},
    {Id::GeneralSettings, "GeneralSettings::saveSettings", Always},
    {Id::NavigationInput, "NavigationInput::saveSettings", Always},
    {Id::SerialDevices, "saveSerialDeviceSettings", Always},
    {Id::SonarIF, "SonarIF::saveSettings", Always},
    {Id::NetworkManager, "NetworkManager::saveSettings", Always},
    {Id::PrinterSettings, "PrinterSettings::saveSettings", Always},
    {Id::ImageCaptureSettings, "ImageCaptureSettings::saveSettings", Always},
    {Id::RemoteSerial, "RemoteSerial::saveSettings", Always},
    {Id::SerialOutput, "SerialOutput::saveSettings", Always},
    {Id::TarvikMessageReceiver, "TarvikMessageReceiver::saveSettings", Always},
    {Id::TarvikMessageNav, "TarvikMessageNav::saveSettings", Always},
    {Id::GapFiller, "saveGapFillerSettings", Always},
    {Id::NavFileRecorder, "NavFileRecorder::saveSettings", Always},
    {Id::BathyProcessingState, "BathyProcessingState::saveSettings", Bathymetry},
    {Id::BathyBinningSettings, "BathyBinningSettings::saveSettings", Bathymetry},
    {Id::MultipingSettings, "MultipingSettings::saveSettings", Multiping},
    {Id::VKRNivoletMulticastReceiver, "VKRNivoletMulticastReceiver::saveSettings", Type18},
};

// The Alerter step names a StatusMonitor method but calls start() on whatever is registered as
// Alerter, so registering StatusMonitor alone does not run it. It comes after StatusMonitor's own
// step.
constexpr StepEntry kStartSteps[] = {
    {Id::GeneralSettings, "GeneralSettings::start", Always},
    {Id::DisplaySettings, "DisplaySettings::start", Always},
    {Id::NavigationInput, "NavigationInput::start", Always},
    {Id::SonarIF, "SonarIF::start", Always},
    {Id::StorageIF, "StorageIF::init", Always},
    {Id::StatusMonitor, "StatusMonitor::start", Always},
    {Id::PrinterSettings, "PrinterSettings::start", Always},
    {Id::ImageCaptureSettings, "ImageCaptureSettings::start", Always},
    {Id::SystemInfoStore, "SystemInfoStore::start", Always},
    {Id::RemoteSerial, "RemoteSerial::start", Always},
    {Id::SerialOutput, "SerialOutput::start", Always},
    {Id::Alerter, "StatusMonitor::createAlerter", Always},
    {Id::TopsideProcessors, "TopsideLinks::createProcessors", Always},
    {Id::TargetLink, "TargetLink::start", Always},
    {Id::CoverageFeed, "CoverageFeed::start", Always},
    {Id::DiagInterface, "DiagInterface::start", Always},
    {Id::TarvikMessageReceiver, "TarvikMessageReceiver::init", Always},
    {Id::TarvikMessageNav, "TarvikMessageNav::init", Always},
    {Id::GapFiller, "startGapFiller", Always},
    {Id::BathyProcessingState, "BathyProcessingState::start", Bathymetry},
    {Id::BathyBinningSettings, "BathyBinningSettings::start", Bathymetry},
    {Id::MultipingSettings, "MultipingSettings::startProcessor", Multiping},
    {Id::VKRNivoletMulticastReceiver, "VKRNivoletMulticastReceiver::start", Type18},
};

// This is not the start order reversed: DisplaySettings starts second, yet stops before
// RemoteSerial and SerialOutput. The serial readers, ModemConsoleMonitor and NavFileRecorder have
// a stop step without a start step, so their stop() can be called although no start step ran for
// them.
constexpr StepEntry kStopSteps[] = {
    {Id::CableCounterSerialReader, "CableCounterSerialReader::stop", Always},
    {Id::KPSerialReader, "KPSerialReader::stop", Always},
    {Id::USBLSerialReader, "USBLSerialReader::stop", Always},
    {Id::ModemConsoleMonitor, "ModemConsoleMonitor::stop", Always},
    {Id::DisplaySettings, "DisplaySettings::stop", Always},
    {Id::RemoteSerial, "RemoteSerial::stop", Always},
    {Id::SerialOutput, "SerialOutput::stop", Always},
    {Id::Alerter, "StatusMonitor::destroyAlerter", Always},
    {Id::TopsideProcessors, "deleteTopsideProcessors", Always},
    {Id::TargetLink, "TargetLink::stop", Always},
    {Id::CoverageFeed, "CoverageFeed::stop", Always},
    {Id::DiagInterface, "DiagInterface::stop", Always},
    {Id::PrinterSettings, "PrinterSettings::stop", Always},
    {Id::ImageCaptureSettings, "ImageCaptureSettings::stop", Always},
    {Id::TarvikMessageReceiver, "TarvikMessageReceiver::stop", Always},
    {Id::TarvikMessageNav, "TarvikMessageNav::stop", Always},
    {Id::GapFiller, "stopGapFiller", Always},
    {Id::NavFileRecorder, "NavFileRecorder::stop", Always},
    {Id::BathyProcessingState, "BathyProcessingState::deleteProcessor", Bathymetry},
    {Id::BathyBinningSettings, "BathyBinningSettings::stop", Bathymetry},
    {Id::VKRNivoletMulticastReceiver, "VKRNivoletMulticastReceiver::stop", Type18},
};

// isWired and unwiredSteps search only the operations listed here, so a new Operation has to be
// added here as well as to runOn and stepsOf. The order also decides the order of the unwiredSteps
// report.
constexpr std::array kAllOperations = {Operation::Load, Operation::FollowLoad, Operation::Save,
                                       Operation::Start, Operation::Stop};

// Indexed by the numeric value of SubsystemId, so the names must stand in the enumeration's order;
// GapFiller, for example, is value 14 and the fifteenth name.
constexpr std::string_view kNames[] = {
    "GeneralSettings",
    "DisplaySettings",
    "SerialDevices",
    "NavigationInput",
    "SonarIF",
    "NetworkManager",
    "StorageIF",
    "StatusMonitor",
    "PrinterSettings",
    "ImageCaptureSettings",
    "RemoteSerial",
    "SerialOutput",
    "TarvikMessageReceiver",
    "TarvikMessageNav",
    "GapFiller",
    "NavFileRecorder",
    "BathyProcessingState",
    "BathyBinningSettings",
    "MultipingSettings",
    "VKRNivoletMulticastReceiver",
    "CableCounterSerialReader",
    "KPSerialReader",
    "USBLSerialReader",
    "SystemInfoStore",
    "Alerter",
    "TopsideProcessors",
    "TargetLink",
    "CoverageFeed",
    "DiagInterface",
    "ModemConsoleMonitor",
};
// Catches a missing or surplus name, but not two names swapped. kSubsystemCount is computed from
// the last enumerator, so an id added after ModemConsoleMonitor must take its place in that
// formula.
static_assert(std::size(kNames) == kSubsystemCount, "one name per subsystem");

// The operation alone picks the method. A subsystem that does not override it gets the empty base
// version, so a step for it does nothing.
void runOn(Subsystem& subsystem, Operation operation) {
    switch (operation) {
    case Operation::Load: subsystem.loadSettings(); return;
    case Operation::FollowLoad: subsystem.followLoadedSettings(); return;
    case Operation::Save: subsystem.saveSettings(); return;
    case Operation::Start: subsystem.start(); return;
    case Operation::Stop: subsystem.stop(); return;
    }
}

// There is no range check, so an id must be one of the enumerators; the value indexes both the
// names and the slots.
size_t indexOf(SubsystemId id) { return static_cast<size_t>(id); }

}  // namespace

// The spans refer to the constant tables above, which live as long as the program, so callers may
// keep them.
std::span<const StepEntry> stepsOf(Operation operation) {
    switch (operation) {
    case Operation::Load: return kLoadSteps;
    case Operation::FollowLoad: return kFollowLoadSteps;
    case Operation::Save: return kSaveSteps;
    case Operation::Start: return kStartSteps;
    case Operation::Stop: return kStopSteps;
    }
    // Reached only by a value outside the enumeration; the empty span makes callers' loops do
    // nothing.
    return {};
}

// Tests only the context it is given. With bathyFrequency 0, for instance, a load run passes over
// BathyProcessingState and BathyBinningSettings, while the Multiping and Type18 steps depend on
// the traits of the system type.
bool conditionHolds(StepCondition condition, const StepContext& context) {
    switch (condition) {
    case Always: return true;
    case Bathymetry: return context.bathyFrequency != 0;
    case Multiping: return systemTypeTraits(context.systemType).multiPingController;
    case Type18: return systemTypeTraits(context.systemType).iceProfiling;
    }
    return false;
}

std::string_view subsystemName(SubsystemId id) { return kNames[indexOf(id)]; }

bool SubsystemTable::add(SubsystemId id, Subsystem& subsystem) {
    Subsystem*& slot = subsystems_[indexOf(id)];
    // The first registration wins; even adding the same object twice returns false. Replacing a
    // subsystem takes a remove first.
    if (slot != nullptr) return false;
    slot = &subsystem;
    return true;
}

// Clears the slot whoever filled it, so only the holder of a successful add should call it.
// Removing an id that is not registered changes nothing.
void SubsystemTable::remove(SubsystemId id) { subsystems_[indexOf(id)] = nullptr; }

bool SubsystemTable::has(SubsystemId id) const { return subsystems_[indexOf(id)] != nullptr; }

// Stops at the first step with that callee, in whichever order it occurs. The step's condition is
// not considered, and an unknown callee gives false just like an unregistered subsystem.
bool SubsystemTable::isWired(std::string_view callee) const {
    for (Operation operation : kAllOperations)
        for (const StepEntry& step : stepsOf(operation))
            if (step.callee == callee) return has(step.subsystem);
    return false;
}

void SubsystemTable::run(Operation operation, const StepContext& context) const {
    for (const StepEntry& step : stepsOf(operation)) {
        // Conditions are tested anew on each run; the table does not remember which steps an
        // earlier operation carried out.
        if (!conditionHolds(step.condition, context)) continue;
        // The slot is looked up when the step's turn comes, so a subsystem removed by an earlier
        // step is skipped instead of being called through a stale pointer.
        if (Subsystem* subsystem = subsystems_[indexOf(step.subsystem)]) runOn(*subsystem, operation);
    }
}

// Conditions are ignored, so a Type18 step is listed whatever the model. A subsystem is reported
// once per callee: if RemoteSerial is not registered, its load, follow, save, start and stop
// callees all appear.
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

// Remembers whether the add succeeded, because an id already taken leaves this object without a
// registration of its own. The table is held by reference and must outlive it.
SubsystemRegistration::SubsystemRegistration(SubsystemTable& table, SubsystemId id, Subsystem& subsystem)
    : table_(table), id_(id), added_(table.add(id, subsystem)) {}

SubsystemRegistration::~SubsystemRegistration() {
    // Without this test, a refused duplicate would empty the slot of the subsystem that was
    // registered first.
    if (added_) table_.remove(id_);
}

}  // namespace qv::config
