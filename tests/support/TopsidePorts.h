#pragma once
// Settings that put every topside server on a free port of its own choosing (port 0), so that
// programs and links run side by side in tests never meet on the fixed topside ports: as text
// for a program's settings file, or as a connection table for the links themselves.

#include <cstdint>
#include <string>

#include "core/netmgr/NetworkSettings.h"

namespace qv::test {

// Where the companion links (the target logger's and the coverage mapper's) listen; 0 is any
// free port. Without a port in the settings they listen on the system type's fixed one.
struct CompanionPorts {
    uint16_t targetData = 0;
    uint16_t coverageMap = 0;
};

// The topside servers on free ports and the companion links where companions says. A test that
// wants a companion on a port of its own passes it here rather than writing its section again:
// only the first section of a name counts.
inline std::string topsidePortsAnyFree(CompanionPorts companions = {}) {
    std::string text;
    for (const char* name : {"TopsideCommand", "TopsideData", "SituationData", "NMEAData", "SBTopsideCommand",
                             "SBTopsideData", "KARVTopsideCommand", "KARVTopsideData"})
        text += std::string("[Message") + name + "]\nPort=0\n";
    return text + "[MessageTargetData]\nPort=" + std::to_string(companions.targetData) +
           "\n[MessageCoverageMap]\nPort=" + std::to_string(companions.coverageMap) + "\n";
}

// Every topside connection on a free loopback port, with small buffers.
inline NetworkSettings topsideOnFreeLoopbackPorts(int subBottomInterface = 0) {
    NetworkSettings s;
    for (net::ConnectionSettings* c : {&s.topsideCommand, &s.topsideData, &s.situationData, &s.nmeaData,
                                       &s.sbTopsideCommand, &s.sbTopsideData, &s.karvTopsideCommand,
                                       &s.karvTopsideData}) {
        c->hostName = "127.0.0.1";
        c->port = 0;
        c->recvSize = 4096;
        c->xmitSize = 65536;
    }
    s.subBottomInterface = subBottomInterface;
    return s;
}

}  // namespace qv::test
