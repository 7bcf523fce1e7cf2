#pragma once
// The pulse-table change counters as the sonar facade keeps them.

#include "display/window/PulseTableVersions.h"

namespace qv {

class SonarIF;

class SonarPulseTableVersions final : public PulseTableVersions {
public:
    explicit SonarPulseTableVersions(SonarIF& sonar) : sonar_(sonar) {}
    uint32_t pulseTableVersion(int slot) const override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
