/*
 * Passes the controller's commands to the network manager, marked as local in origin, and carries
 * the two sonar ports between the controller and the network settings.
 */
#include "core/sonar/NetworkSonarCommands.h"

#include "common/messages/SonarMessage.h"

namespace qv {

int NetworkSonarCommands::postSonarCommand(uint16_t type, uint8_t commandType, uint8_t subsystem,
                                           uint8_t channel, std::span<const uint8_t> body) {
    return network_.postSonarCommand(body, type, channel, commandType, subsystem,
                                     MessageSourceLocal);
}

int NetworkSonarCommands::forwardSonarMessage(const SonarMessage& message) {
    // Type 0: the bytes are a whole message and go as they are.
    return network_.postSonarCommand(message.wireBytes(), 0, 0, 0, 0, MessageSourceLocal);
}

int NetworkSonarCommands::sonarCommandPort() const {
    return network_.getSettings().sonarCommand.port;
}

int32_t commandLinkTransitions(const NetworkManager& network) {
    return network.getLinkStatus().links[0].transitions;
}

void NetworkSonarCommands::applyPortCorrection(const SonarPortCorrection& correction) {
    // Works on a full copy so that the settings other than the two ports go back unchanged. Both
    // ports are set before the single setSettings call, so the manager gets them together.
    NetworkSettings settings = network_.getSettings();
    settings.sonarCommand.port = correction.commandPort;
    settings.sonarData.port = correction.dataPort;
    network_.setSettings(settings);
}

}  // namespace qv
