#pragma once
// The fixed orders in which every subsystem's settings are loaded and saved and every subsystem
// is started and stopped. Each step of an order names a subsystem and the operation it takes
// there (its callee, as the subsystem calls it); the program registers each subsystem object
// under its id. A step whose subsystem is not registered is skipped, and unwiredSteps()
// lists them, so what is not yet connected is visible in one place.
//
// User-interface thread only: registration happens when the program is built, before the
// first run; a subsystem leaves the table before it goes.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/SystemType.h"
#include "core/config/Subsystem.h"

namespace qv::config {

// FollowLoad runs after Load: the owners of ports take what the load changed.
// Every subsystem the orders name. A registration names one of these, so a misspelt step
// does not compile.
enum class SubsystemId {
    GeneralSettings,
    DisplaySettings,
    SerialDevices,
    NavigationInput,
    SonarIF,
    NetworkManager,
    StorageIF,
    StatusMonitor,
    PrinterSettings,
    ImageCaptureSettings,
    RemoteSerial,
    SerialOutput,
    TarvikMessageReceiver,
    TarvikMessageNav,
    GapFiller,
    NavFileRecorder,
    BathyProcessingState,
    BathyBinningSettings,
    MultipingSettings,
    VKRNivoletMulticastReceiver,
    CableCounterSerialReader,
    KPSerialReader,
    USBLSerialReader,
    SystemInfoStore,
    Alerter,
    TopsideProcessors,
    TargetLink,
    CoverageFeed,
    DiagInterface,
    ModemConsoleMonitor,
};
inline constexpr size_t kSubsystemCount = static_cast<size_t>(SubsystemId::ModemConsoleMonitor) + 1;

// The subsystem's name, for reports.
std::string_view subsystemName(SubsystemId id);

enum class Operation { Load, FollowLoad, Save, Start, Stop };

// When a step runs, besides being registered.
enum class StepCondition {
    Always,
    Bathymetry,  // bathyFrequency != 0
    Multiping,   // the model has the multi-ping controller
    Type18,      // the model has the ice-profiling (multicast navigation) receiver
};

struct StepEntry {
    SubsystemId subsystem;
    std::string_view callee;     // the operation as that subsystem names it, for reports
    StepCondition condition;
};

// The fixed order of one operation.
std::span<const StepEntry> stepsOf(Operation operation);

// What the conditions are evaluated against.
struct StepContext {
    SystemType systemType{};
    int bathyFrequency = 0;
};

bool conditionHolds(StepCondition condition, const StepContext& context);

class SubsystemTable {
public:
    // Registers a subsystem under its id; it must stay until removed. False (and nothing
    // registered) when the id is taken.
    bool add(SubsystemId id, Subsystem& subsystem);
    void remove(SubsystemId id);
    bool has(SubsystemId id) const;
    // Whether the subsystem of this step's callee is registered.
    bool isWired(std::string_view callee) const;

    // Runs the operation on the registered subsystems whose conditions hold, in the fixed
    // order.
    void run(Operation operation, const StepContext& context) const;

    // Callee names of every order whose subsystem nothing registered, in order, without repeats.
    std::vector<std::string> unwiredSteps() const;

private:
    std::array<Subsystem*, kSubsystemCount> subsystems_{};
};

// Keeps a subsystem registered for its own lifetime.
class SubsystemRegistration {
public:
    SubsystemRegistration(SubsystemTable& table, SubsystemId id, Subsystem& subsystem);
    ~SubsystemRegistration();
    SubsystemRegistration(const SubsystemRegistration&) = delete;
    SubsystemRegistration& operator=(const SubsystemRegistration&) = delete;

private:
    SubsystemTable& table_;
    SubsystemId id_;
    bool added_;
};

}  // namespace qv::config
