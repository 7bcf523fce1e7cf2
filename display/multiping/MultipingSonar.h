#pragma once
// What the multi-ping rate control needs of the sonar facade: the sub-bottom slot's pulse
// table and settings record, a change of that record in one step, and a way to have the change
// sent.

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
    // into nothing else.
    virtual void changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) = 0;
    // The changed record goes to the sonar (SonarIF::update).
    virtual void sendChanges() = 0;
};

// Over the program's facade, slot 0. `sendChanges` runs the facade's update through the
// given function (the program runs it on its user-interface thread); none: at once.
class SonarIFMultiping final : public MultipingSonar {
public:
    explicit SonarIFMultiping(SonarIF& sonar, std::function<void()> sendChanges = {});
    PulseListSnapshot subBottomPulses() const override;
    SubsystemConfig subBottomConfig() const override;
    void changeSubBottomConfig(const std::function<void(SubsystemConfig&)>& change) override;
    void sendChanges() override;

private:
    SonarIF& sonar_;
    std::function<void()> send_;
};

}  // namespace qv
