#pragma once
// Registers, in the process's subsystem table, the callees of every subsystem that is built
// into this program. Subsystems whose callees need the program's buses or windows are
// registered by the start-up wiring itself.

namespace qv::config {

class SubsystemTable;

void wireBuiltSubsystems(SubsystemTable& table);

}  // namespace qv::config
