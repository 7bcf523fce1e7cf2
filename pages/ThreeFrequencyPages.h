#pragma once
// The side-scan transmit pages of the three-frequency sonars ("Sidescan Control"): rows "Very
// High:" (slot 3), "High:" (slot 2) and "Low:" (slot 1), each switching its frequency and
// setting its range, beside the latest ping's frequencies, pulse durations and levels per
// frequency. At most two frequencies transmit from these pages: with two on, the third row's
// "Sonar On" is greyed.
//
// The three models differ in data, not in behaviour, so one class carries them and each page
// class only names its variant:
//   transmitWendrik_3PropPage: the rate slider of one row (types with the status part), or
//     only the rows beside the vehicle's sub-bottom page;
//   transmitGantorBPropPage: no rate column;
//   transmitNemtor_3PropPage: no rate column and no durations, frequencies above zero only,
//     and the up arrow may go to 5 m.

#include <cstdint>

#include "pages/SideScanRowsPage.h"

namespace qv {

class ThreeFrequencyPage : public SideScanRowsPage {
public:
    enum class Variant : uint8_t { Wendrik, GantorB, Nemtor };
    enum Control : int {
        VeryHighOn = 1601,
        VeryHighRange = 1606,
        VeryHighSpin = 1607,
        HighOn = 1597,
        HighRange = 1598,
        HighSpin = 1599,
        LowOn = 1595,
        LowRange = 1594,
        LowSpin = 1596,
        // The rate column (Wendrik).
        VeryHighRateLabel = 1609,
        VeryHighSlider = 1486,
        VeryHighPercent = 1488,
        HighRateLabel = 1604,
        HighSlider = 1485,
        HighPercent = 1487,
        LowRateLabel = 1605,
        LowSlider = 1600,
        LowPercent = 1603,
        // The status part of the Wendrik and Gantor pages.
        FrequencyGroup = 1690,
        DurationGroup = 1482,
        MeterGroup = 1691,
        FirstUnitLabel = 1692,  // 1692..1703: per band (low first) "KHz  -", "KHz", "ms", "-"
        LowPortLevel = 267,
        LowStarboardLevel = 268,
        HighPortLevel = 269,
        HighStarboardLevel = 270,
        VeryHighPortLevel = 277,
        VeryHighStarboardLevel = 278,
        LowStart = 271,
        LowEnd = 272,
        HighStart = 273,
        HighEnd = 274,
        VeryHighStart = 275,
        VeryHighEnd = 276,
        LowDuration = 1497,
        HighDuration = 1602,
        VeryHighDuration = 1608,
        // The Nemtor page's meters.
        NemtorVeryHighPort = 1852,
        NemtorHighPort = 1853,
        NemtorLowPort = 1854,
        NemtorVeryHighStarboard = 1855,
        NemtorHighStarboard = 1856,
        NemtorLowStarboard = 274,
        NemtorVeryHighStart = 1857,
        NemtorHighStart = 1858,
        NemtorLowStart = 1859,
        NemtorVeryHighEnd = 1860,
        NemtorHighEnd = 1861,
        NemtorLowEnd = 1862,
    };
    static constexpr int kUnitLabels = 12;

    void refresh() override;
    Variant variant() const { return variant_; }

protected:
    ThreeFrequencyPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services,
                       Variant variant);

private:
    void rowSwitched(const SideScanRow& row, bool on) override;
    // The status part: groups, unit labels and meter texts.
    void addStatusPart();
    void addNemtorMeters();
    void showStatusPart(bool shown);

    Variant variant_;
    int lastMask_ = -1;
};

class transmitWendrik_3PropPage final : public ThreeFrequencyPage {
public:
    transmitWendrik_3PropPage(const ControlPageArgs& args, const ControlPageContext& context,
                              const PageServices& services)
        : ThreeFrequencyPage(args, context, services, Variant::Wendrik) {}
};

class transmitGantorBPropPage final : public ThreeFrequencyPage {
public:
    transmitGantorBPropPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services)
        : ThreeFrequencyPage(args, context, services, Variant::GantorB) {}
};

class transmitNemtor_3PropPage final : public ThreeFrequencyPage {
public:
    transmitNemtor_3PropPage(const ControlPageArgs& args, const ControlPageContext& context,
                             const PageServices& services)
        : ThreeFrequencyPage(args, context, services, Variant::Nemtor) {}
};

}  // namespace qv
