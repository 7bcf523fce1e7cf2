#pragma once
// What the AUV option file changes, as the program has it: the range or rate and the pulse
// power of the four sonar slots and the side-scan ping flags through the sonar facade, and the
// bathymetry parameters through the bathymetry state.

#include "core/config/AuvOptions.h"

namespace qv {

class BathyProcessingState;
class SonarIF;

class SonarAuvTargets final : public config::AuvTargets {
public:
    SonarAuvTargets(SonarIF& sonar, BathyProcessingState& bathymetry) : sonar_(sonar), bathymetry_(bathymetry) {}

    void switchProcessingOff(bool alsoSaved) override;
    config::AuvSlotSettings slot(int index) const override;
    void setSlot(int index, const config::AuvSlotSettings& settings) override;
    void startPinging(int flagBit) override;

private:
    SonarIF& sonar_;
    BathyProcessingState& bathymetry_;
};

}  // namespace qv
