#pragma once
// A whole program started in-process as start-up starts it, but without windows: what runs
// on the program's own threads (buses, socket manager, links, display processing, recording).
// Header only: the tests that include it link the program's wiring.

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/quorvane/Program.h"
#include "core/app/SystemTypeTable.h"
#include "tests/support/TopsidePorts.h"

namespace qv::test {

// The files start-up reads, in folder: the start-up file naming it as the base folder, the
// system type, and the last-used settings file with the given text, every topside server on a
// free port and the companion links where companions says. Returns the start-up file's path.
inline std::string writeProgramFiles(const std::string& folder, int systemType, const std::string& settings,
                                     CompanionPorts companions = {}) {
    auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder + "/" + name) << text; };
    std::filesystem::create_directories(folder);
    write("PelworthQuorvane.ini", "[PelworthQuorvane]\nBaseFolder=" + folder + "\n");
    write("systemType.ncf", std::to_string(systemType) + "\n");
    write(std::string(systemTypeRow(SystemType{systemType}).lastUsedName).substr(1), settings + topsidePortsAnyFree(companions));
    return folder + "/PelworthQuorvane.ini";
}

// Settings text of the two sonar links on loopback at a stand-in's ports (network input on,
// time synchronisation off); writeProgramFiles adds the companion links' ports.
inline std::string sonarLinkSettings(uint16_t commandPort, uint16_t dataPort) {
    return "[Message]\nEnableNetworkIO=1\nEnableTimeSync=0\n[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" +
           std::to_string(commandPort) + "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" + std::to_string(dataPort) + "\n";
}

// The start-up steps that need no window, in start-up's order: the system type, the last-used
// settings, the subsystems, the display channels, the window layout, then the sonar links.
inline void startWithoutWindows(Program& program, int systemType, const std::string& folder) {
    COkarn2App& app = program.app();
    const SystemTypeRow& row = systemTypeRow(SystemType{systemType});
    app.systemType = SystemType{systemType};
    app.applySystemTypeRow(row, folder);
    const std::string lastUsed = app.lastUsedFile();
    program.setCurrentConfigurationFile(lastUsed);
    program.loadConfigurationFile(lastUsed);
    app.setProfileName(lastUsed);
    program.startAllSubsystems();
    program.mapDisplayChannels(row.channelMap);
    program.restoreWindowLayout();
    program.createSonarLinks();
}

}  // namespace qv::test
