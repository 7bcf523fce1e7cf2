#pragma once
// The transmit page of the Dashel multi-pulse sonars ("Towfish Control"): per frequency
// "Sonar On" and the range with its spin, high frequency on top; the survey mode, high
// definition or high speed (retitled "Monopulse" and "Multipulse" where high speed runs the
// high frequency alone); the survey-speed class used in high speed; and the signal meters,
// frequencies and pulse counts of both frequencies. The model's rule (DualModeRule) says which
// frequencies high speed runs, from which slot the page reads the mode, and whether the
// survey-speed list exists.
//
// The pulse calibration chooses the frequency it calibrates through the survey mode and the
// pulse count, and its Done leaves them so: once it ends with a mode other than the one in
// force before it opened, a word beside the Mode says so until the mode changes again or the
// operator chooses one. The page follows the calibration while its tab is hidden too.

#include <cstdint>
#include <optional>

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
        ModeNote = 1293,
    };
    static constexpr const char* kSetByCalibration = "Set by Pulse Calibration";

    transmitDashelMPPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                             const PageServices& services);

    void loadSettings() override;
    void refresh() override;
    void refreshWhileHidden() override;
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

    // The survey mode as the operator chose it: AutoPulseLimit, PulseMode and the survey speed.
    struct Choice {
        int32_t transmitMode = 0;
        int32_t pulseMode = 0;
        int32_t speed = 0;
        bool operator==(const Choice&) const = default;
    };
    Choice currentChoice() const;
    // Follows the pulse calibration's opening and ending in the mode slot; shows the word.
    void followCalibration();
    void showModeNote();
    void tookOperatorsMode();

    ShownSlot low_, high_;
    // The mode last seen while no calibration was open, whether one is open now, and the mode
    // a calibration left that differs from the one before it (none: no word).
    Choice beforeCalibration_;
    bool calibrating_ = false;
    std::optional<Choice> setByCalibration_;
    Mode shownMode_;
    int32_t shownSpeed_ = 0;
    bool listFilled_ = false;
};

}  // namespace qv
