#pragma once
// The two-frequency bathymetric side-scan transmit page ("Sidescan Control"): high (slot 2)
// and low (slot 1) rows that may both transmit, the rate slider of the type's row, and per
// frequency the latest ping's band, pulse duration and levels.

#include "pages/SideScanRowsPage.h"

namespace qv {

class transmitUlvainPropPage final : public SideScanRowsPage {
public:
    enum Control : int {
        HighOn = 1597,
        HighRange = 1598,
        HighSpin = 1599,
        HighRateLabel = 1604,
        HighSlider = 1485,
        HighPercent = 1487,
        LowOn = 1595,
        LowRange = 1594,
        LowSpin = 1596,
        LowRateLabel = 1605,
        LowSlider = 1600,
        LowPercent = 1603,
        FrequencyGroup = 1690,
        DurationGroup = 1482,
        MeterGroup = 1691,
        FirstUnitLabel = 1692,  // 1692..1699: per band (low first) "KHz  -", "KHz", "ms", "-"
        LowPortLevel = 267,
        LowStarboardLevel = 268,
        HighPortLevel = 269,
        HighStarboardLevel = 270,
        LowStart = 271,
        LowEnd = 272,
        HighStart = 273,
        HighEnd = 274,
        LowDuration = 1497,
        HighDuration = 1602,
    };

    transmitUlvainPropPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void refresh() override;
};

}  // namespace qv
