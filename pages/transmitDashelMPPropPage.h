#pragma once
// The transmit page of the Dashel multi-pulse sonars ("Towfish Control"): per frequency
// "Sonar On" and the range with its spin, high frequency on top; the survey mode, high
// definition or high speed (retitled "Monopulse" and "Multipulse" where high speed runs the
// high frequency alone); the survey-speed class used in high speed; and the signal meters,
// frequencies and pulse counts of both frequencies. The model's rule (DualModeRule) says which
// frequencies high speed runs, from which slot the page reads the mode, and whether the
// survey-speed list exists.

#include "pages/SonarPage.h"

namespace qv {

class transmitDashelMPPropPage final : public SonarPage {
public:
    enum Control : int {
        LowOn = 255,
        HighOn = 256,
        LowRange = 258,
        LowSpin = 259,
        HighRange = 260,
        HighSpin = 261,
        HighPortLevel = 265,
        HighStarboardLevel = 266,
        LowPortLevel = 267,
        LowStarboardLevel = 268,
        HighStart = 269,
        HighEnd = 270,
        LowStart = 271,
        LowEnd = 272,
        SurveySpeed = 273,
        HighPulses = 274,
        LowPulses = 275,
        HighDefinition = 1287,
        HighSpeed = 1290,
        SurveySpeedLabel = 1292,
    };

    transmitDashelMPPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                             const PageServices& services);

    void loadSettings() override;
    void refresh() override;
    // Refills the survey-speed list from slot 2 (an unknown class becomes 0 and is sent).
    void fillSurveySpeedList();

private:
    // The mode the page shows: AutoPulseLimit, PulseMode and PulseReselect of the mode slot.
    struct Mode {
        int32_t transmitMode = 0;
        int32_t pulseMode = 0;
        int32_t configState = 0;
        bool operator==(const Mode&) const = default;
    };

    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;
    int modeSlot() const;
    Mode modeOf(const SubsystemConfig& c) const;
    void chooseHighSpeed();
    // Greys what the shown mode leaves to the sonar or switches off.
    void enableControls();

    ShownSlot low_, high_;
    Mode shownMode_;
    int32_t shownSpeed_ = 0;
    bool listFilled_ = false;
};

}  // namespace qv
