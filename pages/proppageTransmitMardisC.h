#pragma once
// The two-mode transmit page of the Mardis line ("Towfish Control"): each frequency transmits
// in high definition (PulseMode 0, AutoPulseLimit 1) or high speed (PulseMode 1,
// AutoPulseLimit 3), kept in its slot. Two groups side by side, "High Definition Mode (HDM)"
// and the high-speed group, each with an "on" box and a range per frequency; a frequency's
// transmission shows in the box of its mode. Unless the sonar in force reports dual high
// speed, switching one frequency to high speed switches the other one off. PulseReselect -1
// of slot 1 greys every control. The page has no meters (its levels are stored only).

#include "pages/SonarPage.h"

namespace qv {

class proppageTransmitMardisC final : public SonarPage {
public:
    enum Control : int {
        HdmLowOn = 255,
        HdmHighOn = 256,
        HsmLowOn = 257,
        HdmLowRange = 258,
        HdmLowSpin = 259,
        HdmHighRange = 260,
        HdmHighSpin = 261,
        HsmLowRange = 262,
        HsmLowSpin = 263,
        HsmHighRange = 264,
        HsmHighSpin = 265,
        HsmHighOn = 270,
        HighSpeedGroup = 1871,
    };

    proppageTransmitMardisC(const ControlPageArgs& args, const ControlPageContext& context,
                            const PageServices& services);

    void loadSettings() override;
    void refresh() override;
    // Whether the sonar in force reports dual high speed (both frequencies in high speed).
    bool dualHighSpeed() const;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void highDefinitionOn(int check, int ownSlot, int otherSlot);
    void highSpeedOn(int check, int ownSlot, int otherSlot);
    void enableControls();

    struct Shown {
        float range = 0;
        int32_t transmitMode = 0;
        int32_t pulseMode = 0;
    };
    Shown low_, high_;
    int32_t shownConfigState_ = 0;
    // The four on boxes as last loaded (255, 256, 257, 270).
    std::array<int, 4> shownChecks_{};
    bool dualFound_ = false;
    bool dualLoaded_ = false;
};

}  // namespace qv
