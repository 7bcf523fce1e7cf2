#pragma once
// The "Angle Uncertainty" display (dialog 416): the soundings' angle uncertainty against their
// beam angle, one pixel each, with a degree grid; nothing is drawn while there is nothing new.

#include "bathymetry/ui/BathyDisplayBase.h"

namespace qv {

class BathymetricUncertaintyDisplay final : public BathyDisplayBase {
public:
    explicit BathymetricUncertaintyDisplay(const BathyDisplayServices& services, QWidget* parent = nullptr);
    void paint() override;

private:
    DisplayArea& areaOf(BathyDisplaySettings& s) const override { return s.uncertaintyArea; }
    DisplayScales& scalesOf(BathyDisplaySettings& s) const override { return s.uncertaintyScales; }
    DisplayDataQueues::PointQueue* queue() const override { return services_.queues.uncertaintyQueue(); }
};

}  // namespace qv
