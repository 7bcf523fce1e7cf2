#pragma once
// The fixed orders in which every subsystem's settings are loaded and saved and every subsystem
// is started and stopped. Each step of an order names one callee; the program wiring registers
// the real function behind each name. A step whose callee is not registered is skipped, and
// unwiredSteps() lists them, so what is not yet connected is visible in one place.
//
// User-interface thread only: registration happens at start-up, before the first run.

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::config {

enum class Operation { Load, Save, Start, Stop };

// When a step runs, besides being registered.
enum class StepCondition {
    Always,
    Bathymetry,  // bathyFrequency != 0
    Multiping,   // the model has the multi-ping controller
    Type18,      // the model has the ice-profiling (multicast navigation) receiver
};

struct StepEntry {
    std::string_view callee;  // "Subsystem::function", the registration key
    StepCondition condition;
};

// The fixed order of one operation.
std::span<const StepEntry> stepsOf(Operation operation);

// What the conditions are evaluated against.
struct StepContext {
    int systemType = 0;
    int bathyFrequency = 0;
};

bool conditionHolds(StepCondition condition, const StepContext& context);

class SubsystemTable {
public:
    using Callee = std::function<void()>;

    // Registers the function behind a callee name. False (and nothing registered) when no
    // order names the callee, so a misspelt name cannot silently never run.
    bool wire(std::string_view callee, Callee function);
    bool isWired(std::string_view callee) const;
    void clear();

    // Runs the operation's registered callees whose conditions hold, in the fixed order.
    void run(Operation operation, const StepContext& context) const;

    // Callee names of every order that nothing registered, in order, without repeats.
    std::vector<std::string> unwiredSteps() const;

private:
    std::map<std::string, Callee, std::less<>> callees_;
};

// The table of the process.
SubsystemTable& subsystemTable();

}  // namespace qv::config
