#pragma once
// What the multi-ping rate control needs of the sonar facade: the sub-bottom slot's pulse
// table and settings record, and a way to have a changed record sent.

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
    virtual void setSubBottomConfig(const SubsystemConfig& config) = 0;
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
    void setSubBottomConfig(const SubsystemConfig& config) override;
    void sendChanges() override;

private:
    SonarIF& sonar_;
    std::function<void()> send_;
};

}  // namespace qv
