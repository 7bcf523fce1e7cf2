#pragma once
// The tests' way to the network manager's raw post to the sonar, which the program reaches only
// through the sonar facade: a marker query posted behind what was sent, a message the sonar
// stand-in only records, the framing itself. The manager befriends this one class.

#include <cstdint>
#include <span>

#include "common/messages/MessageTypes.h"
#include "core/netmgr/NetworkManager.h"

namespace qv {

class NetworkManagerProbe {
public:
    static int postSonarCommand(NetworkManager& network, std::span<const uint8_t> body, int type, uint8_t channel,
                                uint8_t commandType, uint8_t subsystem, int32_t source = MessageSourceLocal) {
        return network.postSonarCommand(body, type, channel, commandType, subsystem, source);
    }
};

}  // namespace qv
