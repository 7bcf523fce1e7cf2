#include "navigation/serialout/SonarSerialPath.h"

#include "core/clock/ProgramClock.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {

bool NetworkSonarSerialPath::commandLinkUp() const { return network_.getLinkStatus().links[0].up(); }

TimeStamp NetworkSonarSerialPath::programTime() { return clock_.getProgramTime(); }

int NetworkSonarSerialPath::postSonarCommand(std::span<const uint8_t> body, uint16_t type, uint8_t channel,
                                             uint8_t commandType, uint8_t subsystem, int32_t source) {
    return network_.postSonarCommand(body, type, channel, commandType, subsystem, source);
}

}  // namespace qv
