#pragma once
// The "Binning" display (dialog 409): the binned soundings of the last ping as five-pixel
// crosses in an across-track / depth section, with the zero axes and a metre grid.

#include "bathymetry/ui/BathyDisplayBase.h"

namespace qv {

class BathymetricBinningDisplay final : public BathyDisplayBase {
public:
    explicit BathymetricBinningDisplay(const BathyDisplayServices& services, QWidget* parent = nullptr);
    void paint() override;

private:
    DisplayArea& areaOf(BathyDisplaySettings& s) const override { return s.binningArea; }
    DisplayScales& scalesOf(BathyDisplaySettings& s) const override { return s.binningScales; }
    DisplayDataQueues::PointQueue* queue() const override { return services_.queues.binningQueue(); }
};
}  // namespace qv
