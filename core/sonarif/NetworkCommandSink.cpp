/*
 * Hands sonar commands to the network manager and reads link 0's transition count.
 */
#include "core/sonarif/NetworkCommandSink.h"

#include "common/messages/MessageTypes.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {

int NetworkCommandSink::postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem,
                                         uint8_t channel, std::span<const uint8_t> body) {
    // Channel precedes commandType here, unlike in the parameter list; both are uint8_t, so a swap
    // would still compile.
    return network_.postSonarCommand(body, type, channel, commandType, subsystem, MessageSourceLocal);
}

int32_t commandLinkTransitions(const NetworkManager& network) {
    return network.getLinkStatus().links[0].transitions;
}

}  // namespace qv
