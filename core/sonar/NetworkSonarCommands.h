#pragma once
// The sonar controller's way out through the network manager: commands become messages on
// the commandBus (the sonar command link sends them), the current SonarCommand port is read
// from a copy of the network settings, and a port correction the controller recorded is
// applied here, on the user-interface thread, where recreating the sonar links is allowed.

#include "core/netmgr/NetworkManager.h"
#include "core/sonar/SonarCommandSink.h"
#include "core/sonar/SonarController.h"

namespace qv {

class NetworkSonarCommands : public SonarCommandSink {
public:
    explicit NetworkSonarCommands(NetworkManager& network) : network_(network) {}

    // Any thread.
    int sonarCommandPort() const;
    // User-interface thread only: sets the SonarCommand and SonarData ports and hands the
    // settings back to the network manager, which recreates the sonar links.
    void applyPortCorrection(const SonarPortCorrection& correction);

private:
    // Reached only through the facade (SonarCommandSink).
    int postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                         std::span<const uint8_t> body) override;
    int forwardSonarMessage(const SonarMessage& message) override;

    NetworkManager& network_;
};

// The command link's transition count as the facade reads it (odd while up).
int32_t commandLinkTransitions(const NetworkManager& network);

}  // namespace qv
