#include "dialogs/sonar/SonarOptionsOfProgram.h"

#include "common/messages/MessageTypes.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

int32_t SonarOptionsOfProgram::commandLinkWord() const { return network_.getLinkStatus().links[0].transitions; }
int32_t SonarOptionsOfProgram::arrayChoicesVersion() const { return sonar_.getArrayChoicesVersion(); }
int SonarOptionsOfProgram::arrayChoices(std::span<ArrayChoice> out) const { return sonar_.getArrayChoices(out); }
bool SonarOptionsOfProgram::arrayChoice(int index, ArrayChoice& out) const { return sonar_.getArrayChoice(index, out); }
int SonarOptionsOfProgram::subsystemCount() const { return sonar_.getSubsystemCount(); }
SubsystemConfig SonarOptionsOfProgram::subsystemConfig(int slot) const { return sonar_.getSubsystemConfig(slot); }
void SonarOptionsOfProgram::setSubsystemConfig(const SubsystemConfig& config, int slot) {
    sonar_.setSubsystemConfig(config, slot);
}
void SonarOptionsOfProgram::update() { sonar_.update(); }
int32_t SonarOptionsOfProgram::heaveInversion() const { return sonar_.getHeaveInversion(); }
int32_t SonarOptionsOfProgram::onePpsEdge() const { return sonar_.getOnePpsEdge(); }
void SonarOptionsOfProgram::setHeaveInversion(int32_t value) { sonar_.setHeaveInversion(value); }
void SonarOptionsOfProgram::setOnePpsEdge(int32_t value) { sonar_.setOnePpsEdge(value); }

void SonarOptionsOfProgram::postCommand(uint16_t type, uint8_t subsystem, uint8_t channel,
                                        std::span<const uint8_t> body) {
    network_.postSonarCommand(body, type, channel, CommandSet, subsystem);
}

}  // namespace qv
