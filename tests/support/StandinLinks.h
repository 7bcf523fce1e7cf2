#pragma once
// The network settings of a system type with both sonar links on loopback at the sonar
// stand-in's ports and time synchronisation off, as the tests that stream from the stand-in
// use them, and the ping-offs a stand-in received. Header only: the tests that include it link the network manager and the stand-in.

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
    s.load(profile, systemType);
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

}  // namespace qv::test
