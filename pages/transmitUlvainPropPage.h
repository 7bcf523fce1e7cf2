#pragma once
// The two-frequency bathymetric side-scan transmit page ("Sidescan Control"): high (slot 2)
// and low (slot 1) rows that may both transmit, the rate slider of the type's row, and per
// frequency the latest ping's band, pulse duration and levels.

#include "pages/SideScanRowsPage.h"

namespace qv {

class transmitUlvainPropPage final : public SideScanRowsPage {
public:

    transmitUlvainPropPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void refresh() override;
};

}  // namespace qv
