#pragma once
// The network settings of a system type with both sonar links on loopback at the sonar
// stand-in's ports and time synchronisation off, as the tests that stream from the stand-in
// use them, the ping-offs a stand-in received and the marker queries a test sends behind the
// program's commands. Header only: the tests that include it link the network manager and the stand-in.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "common/messages/MessageTypes.h"
#include "common/settings/ProfileFiles.h"
#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkSettings.h"
#include "standins/sonar/SonarStandin.h"

namespace qv::test {

// The settings-file sections that put both sonar links on loopback at the stand-in's ports.
inline std::string sonarLinkSections(const standin::SonarStandin& sonar) {
    return "[MessageSonarCommand]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.commandPort()) +
           "\n[MessageSonarData]\nHostName=127.0.0.1\nPort=" + std::to_string(sonar.dataPort()) + "\n";
}

// profile: where the other connections' settings are read from.
inline NetworkSettings standinLinkSettings(const settings::Profile& profile, int systemType,
                                           const standin::SonarStandin& sonar) {
    NetworkSettings s;
    s.load(profile, SystemType{systemType});
    s.enableTimeSync = 0;
    s.sonarCommand.hostName = kLoopbackAddress;
    s.sonarCommand.port = sonar.commandPort();
    s.sonarData.hostName = kLoopbackAddress;
    s.sonarData.port = sonar.dataPort();
    return s;
}

// The subsystems to which the stand-in's command port received PingEnable 0, once per message.
inline std::multiset<int> pingOffSubsystems(const standin::SonarStandin& sonar) {
    std::multiset<int> subsystems;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command)) {
        if (m.type() != PingEnableMessage || m.commandType() != CommandSet || m.body().size() < 4) continue;
        if (m.body()[0] == 0 && m.body()[1] == 0 && m.body()[2] == 0 && m.body()[3] == 0)
            subsystems.insert(m.bytes[7]);  // the header's subsystem byte
    }
    return subsystems;
}

// The subsystem of the marker query a test posts to the sonar after what it waits for: the
// program never asks about it itself.
inline constexpr uint8_t kMarkerSubsystem = 99;

// How many marker queries (ExtendedStatusMessage gets to kMarkerSubsystem) the stand-in's command
// port received: once the one posted last is there, everything posted before it on the command
// bus is there too (one connection keeps the order).
inline size_t markersReceived(const standin::SonarStandin& sonar) {
    size_t n = 0;
    for (const standin::ReceivedMessage& m : sonar.received(standin::SonarPort::Command))
        n += m.type() == ExtendedStatusMessage && m.bytes[7] == kMarkerSubsystem;
    return n;
}

}  // namespace qv::test
