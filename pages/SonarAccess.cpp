/*
 * Forwards each call unchanged to the sonar facade it holds by reference, so the facade must
 * outlive this object; nothing is cached, and writing a record and sending it remain separate
 * calls.
 */
#include "pages/SonarAccess.h"

#include "core/sonarif/SonarIF.h"

namespace qv {

SubsystemConfig SonarIFAccess::getSubsystemConfig(int slot) const {
    return sonar_.getSubsystemConfig(slot);
}

void SonarIFAccess::setSubsystemConfig(const SubsystemConfig& config, int slot) {
    sonar_.setSubsystemConfig(config, slot);
}

void SonarIFAccess::update() {
    sonar_.update();
}

TransmitState& SonarIFAccess::transmitState() {
    return sonar_.transmitState();
}

PulseListSnapshot SonarIFAccess::getPulseList(int slot) const {
    return sonar_.getPulseList(slot);
}

}  // namespace qv
