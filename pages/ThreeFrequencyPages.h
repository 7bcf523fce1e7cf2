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
