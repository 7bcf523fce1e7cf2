/*
 * Forwards the rate control's three requests to the sonar facade, with 0 as the slot of the
 * sub-bottom in each call.
 */
#include "display/multiping/MultipingSonar.h"

#include "core/sonarif/SonarIF.h"

namespace qv {

PulseListSnapshot SonarIFMultiping::subBottomPulses() const {
    return sonar_.getPulseList(0);
}

SubsystemConfig SonarIFMultiping::subBottomConfig() const {
    return sonar_.getSubsystemConfig(0);
}

void SonarIFMultiping::changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) {
    sonar_.changeSlot(0, change);
}

}  // namespace qv
