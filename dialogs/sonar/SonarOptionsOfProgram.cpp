/*
 * Forwards the dialogs' sonar requests to the objects that hold the data: records, options and
 * commands go to the sonar facade, and the link state comes from the network manager. No copy is
 * kept here, so a dialog that asks again gets what the facade holds at that time. The bodies stand
 * here because the header only forward-declares the facade and the network manager.
 */
#include "dialogs/sonar/SonarOptionsOfProgram.h"

#include "common/messages/MessageTypes.h"
#include "core/netmgr/NetworkManager.h"
#include "core/sonarif/SonarIF.h"

namespace qv {

int SonarOptionsOfProgram::getSubsystemCount() const { return sonar_.getSubsystemCount(); }
SubsystemConfig SonarOptionsOfProgram::getSubsystemConfig(int slot) const { return sonar_.getSubsystemConfig(slot); }
bool SonarOptionsOfProgram::changeSlotRecord(int slot, const std::function<bool(SubsystemConfig&)>& change) {
    return sonar_.changeSlot(slot, change);
}
uint32_t SonarOptionsOfProgram::changeSlots(const std::function<uint32_t(SlotRecords&)>& change) {
    return sonar_.changeSlots(change);
}
TriggerSelection SonarOptionsOfProgram::getSelectedSubsystem() const { return sonar_.getSelectedSubsystem(); }
void SonarOptionsOfProgram::changeSelectedSubsystem(const std::function<void(TriggerSelection&)>& change) {
    sonar_.changeSelectedSubsystem(change);
}
ResponderConfig SonarOptionsOfProgram::getResponderConfig() const { return sonar_.getResponderConfig(); }
void SonarOptionsOfProgram::setResponderConfig(const ResponderConfig& config) { sonar_.setResponderConfig(config); }
// Passes on a reference, so the caller works on the facade's side of the state and not on a copy.
TransmitState& SonarOptionsOfProgram::transmitState() { return sonar_.transmitState(); }
PulseListSnapshot SonarOptionsOfProgram::getPulseList(int slot) const { return sonar_.getPulseList(slot); }
int32_t SonarOptionsOfProgram::getReportedAdcGain(int slot, int channel) const {
    return sonar_.getReportedAdcGain(slot, channel);
}
int32_t SonarOptionsOfProgram::getArrayChoicesVersion() const { return sonar_.getArrayChoicesVersion(); }
int SonarOptionsOfProgram::getArrayChoices(std::span<ArrayChoice> out) const { return sonar_.getArrayChoices(out); }
bool SonarOptionsOfProgram::getArrayChoice(int index, ArrayChoice& out) const {
    return sonar_.getArrayChoice(index, out);
}
int32_t SonarOptionsOfProgram::getHeaveInversion() const { return sonar_.getHeaveInversion(); }
int32_t SonarOptionsOfProgram::getOnePpsEdge() const { return sonar_.getOnePpsEdge(); }
void SonarOptionsOfProgram::setHeaveInversion(int32_t value) { sonar_.setHeaveInversion(value); }
void SonarOptionsOfProgram::setOnePpsEdge(int32_t value) { sonar_.setOnePpsEdge(value); }

// The whole word is returned, not just its odd or even bit. Dialogs compare it with the one they
// saw last, so a step from 1 to 3, a drop and reconnect between two refreshes, is noticed although
// the link looks connected both times.
int32_t SonarOptionsOfProgram::commandLinkWord() const { return network_.getLinkStatus().links[0].transitions; }

void SonarOptionsOfProgram::post(uint16_t type, uint8_t commandType, uint8_t subsystem, uint8_t channel,
                                 std::span<const uint8_t> body) {
    // A command follows the changes made before it (a switch-off before an array choice).
    sonar_.commandsAfterChanges().post(type, commandType, subsystem, channel, body);
}

}  // namespace qv
