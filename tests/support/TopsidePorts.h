#pragma once
// Settings that put every topside server on a free port of its own choosing (port 0), so that
// programs and links run side by side in tests never meet on the fixed topside ports: as text
// for a program's settings file, or as a connection table for the links themselves.

#include <string>

#include "core/netmgr/NetworkSettings.h"

namespace qv::test {

inline std::string topsidePortsAnyFree() {
    std::string text;
    for (const char* name : {"TopsideCommand", "TopsideData", "SituationData", "NMEAData", "SBTopsideCommand",
                             "SBTopsideData", "KARVTopsideCommand", "KARVTopsideData"})
        text += std::string("[Message") + name + "]\nPort=0\n";
    return text;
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
