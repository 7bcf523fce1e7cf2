#pragma once
// The sonar facade as the display tick reaches it: its pulse-table change counters.

#include "display/window/SonarTickLink.h"

namespace qv {

class SonarIF;

class SonarIFTickLink final : public SonarTickLink {
public:
    explicit SonarIFTickLink(SonarIF& sonar) : sonar_(sonar) {}
    uint32_t pulseTableVersion(int slot) const override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
