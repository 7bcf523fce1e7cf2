/*
 * Forwards the slot to the sonar facade and returns its counter as unsigned.
 */
#include "display/window/SonarPulseTableVersions.h"

#include "core/sonarif/SonarIF.h"

namespace qv {

uint32_t SonarPulseTableVersions::pulseTableVersion(int slot) const {
    return static_cast<uint32_t>(sonar_.getPulseTableVersion(slot));
}

}  // namespace qv
