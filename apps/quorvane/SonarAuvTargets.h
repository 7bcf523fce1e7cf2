#pragma once
// What the AUV option file changes, as the program has it: the range or rate and the pulse
// power of the four sonar slots through the sonar facade. The bathymetry parameters belong to
// the bathymetry interface, which is not part of the program yet: until it joins, they read as
// zeros and the options' changes to them go nowhere.

#include "core/config/AuvOptions.h"

namespace qv {

class SonarIF;

class SonarAuvTargets final : public config::AuvTargets {
public:
    explicit SonarAuvTargets(SonarIF& sonar) : sonar_(sonar) {}

    BathyParameters bathyParameters() const override { return {}; }
    void setBathyParameters(const BathyParameters&) override {}
    void setArrayGeometry(const ProcessingParameterBlock&) override {}
    config::AuvSlotSettings slot(int index) const override;
    void setSlot(int index, const config::AuvSlotSettings& settings) override;
    void update() override;

private:
    SonarIF& sonar_;
};

}  // namespace qv
