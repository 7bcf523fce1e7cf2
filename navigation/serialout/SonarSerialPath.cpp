/*
 * Passes the serial bridges' questions and bytes straight to the network manager and the program
 * clock, keeping nothing itself; link 0 alone decides whether the command link is up.
 */
#include "navigation/serialout/SonarSerialPath.h"

#include "core/clock/ProgramClock.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {

bool NetworkSonarSerialPath::commandLinkUp() const { return network_.getLinkStatus().links[0].up(); }

TimeStamp NetworkSonarSerialPath::programTime() { return clock_.getProgramTime(); }

int NetworkSonarSerialPath::postSerial(uint16_t type, uint8_t port, std::span<const uint8_t> body) {
    return network_.postSerialToSonar(type, port, body);
}

}  // namespace qv
