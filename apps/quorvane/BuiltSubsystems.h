#pragma once
// Registers, in the process's subsystem table, the callees of every subsystem that is built
// into this program. Subsystems whose callees need the program's buses or windows are
// registered by the start-up wiring itself.

namespace qv {
class SonarIF;
}

namespace qv::config {

class SubsystemTable;

// The subsystems with one object per process reachable without the program wiring.
void wireBuiltSubsystems(SubsystemTable& table);
// The sonar facade, which the program wiring makes; it must outlive the table's use.
void wireSonarIF(SubsystemTable& table, SonarIF& sonar);

}  // namespace qv::config
