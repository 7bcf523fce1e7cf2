#include "display/multiping/MultipingSonar.h"

#include "core/sonarif/SonarIF.h"

namespace qv {

SonarIFMultiping::SonarIFMultiping(SonarIF& sonar, std::function<void()> sendChanges)
    : sonar_(sonar), send_(std::move(sendChanges)) {}

PulseListSnapshot SonarIFMultiping::subBottomPulses() const {
    return sonar_.getPulseList(0);
}

SubsystemConfig SonarIFMultiping::subBottomConfig() const {
    return sonar_.getSubsystemConfig(0);
}

void SonarIFMultiping::changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) {
    sonar_.changeSlot(0, change);
}

void SonarIFMultiping::sendChanges() {
    if (send_) send_();
    else sonar_.update();
}

}  // namespace qv
