#pragma once
// What the multi-ping rate control needs of the sonar facade: the sub-bottom slot's pulse
// table and settings record and a change of that record in one step (which the facade sends
// by itself).

#include <functional>

#include "core/sonar/PulseEntry.h"
#include "core/sonar/SubsystemConfig.h"

namespace qv {

class SonarIF;

class MultipingSonar {
public:
    virtual ~MultipingSonar() = default;
    virtual PulseListSnapshot subBottomPulses() const = 0;
    virtual SubsystemConfig subBottomConfig() const = 0;
    // Changes the record in one step of the facade (SonarAccess::changeSlot): `change` calls
    // into nothing else. The change asks the facade to send it.
    virtual void changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) = 0;
};

// Over the program's facade, slot 0.
class SonarIFMultiping final : public MultipingSonar {
public:
    explicit SonarIFMultiping(SonarIF& sonar) : sonar_(sonar) {}
    PulseListSnapshot subBottomPulses() const override;
    SubsystemConfig subBottomConfig() const override;
    void changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
