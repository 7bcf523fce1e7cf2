#pragma once
// The sonar controller's commands through the network manager: each goes out as a message
// with the sonar command session, posted on the commandBus as the program's own.

#include "core/sonar/SonarCommandSink.h"

namespace qv {

class NetworkManager;

class NetworkCommandSink final : public SonarCommandSink {
public:
    explicit NetworkCommandSink(NetworkManager& network) : network_(network) {}
    int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override;

private:
    NetworkManager& network_;
};

// The command link's transition count as the facade reads it (odd while up).
int32_t commandLinkTransitions(const NetworkManager& network);

}  // namespace qv
