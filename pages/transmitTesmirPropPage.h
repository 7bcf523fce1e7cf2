#pragma once
// The one-frequency bathymetric side-scan transmit page ("Sidescan Control"), slot 1: "Sonar
// On", the range, the ping-rate slider, the latest ping's band, pulse duration and levels, and
// on the models that report it the pulses in the water. While the sonar's automatic pulse
// selection is off (PulseReselect -1) the transmit controls are greyed.

#include <cstdint>

#include "pages/SideScanRowsPage.h"

namespace qv {

class transmitTesmirPropPage final : public SideScanRowsPage {
public:
    static constexpr int kSlot = 1;

    transmitTesmirPropPage(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    void rowSwitched(const SideScanRow& row, bool on) override;

    struct Modes {
        int32_t transmitMode = 0;
        int32_t pulseMode = 0;
        int32_t configState = 0;
        bool operator==(const Modes&) const = default;
    };
    Modes modesNow() const;

    Modes modes_;
    bool pulsesShown_ = false;
};

}  // namespace qv
