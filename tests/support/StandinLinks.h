#pragma once
// The network settings of a system type with both sonar links on loopback at the sonar
// stand-in's ports and time synchronisation off, as the tests that stream from the stand-in
// use them. Header only: the tests that include it link the network manager and the stand-in.

#include "common/settings/ProfileFiles.h"
#include "core/netmgr/ConnectionTable.h"
#include "core/netmgr/NetworkSettings.h"
#include "standins/sonar/SonarStandin.h"

namespace qv::test {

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

}  // namespace qv::test
