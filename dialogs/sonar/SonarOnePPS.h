#pragma once
// "Sonar 1 PPS Input": whether the sonar takes its one-pulse-per-second input, and on which
// edge. Shows what the sonar last reported; a radio sends its value (0 disabled, 1 rising, 2
// falling) and asks again. The models whose input has one usable edge (and any model with the
// "onePPSWendrik" option) offer two choices: "1 PPS Disabled" and "1 PPS Falling Edge", which
// sends 1.
//
// User-interface thread only.

#include "dialogs/sonar/SonarHeaveInversion.h"

namespace qv {

class SonarOnePPS final : public ui::FormModel {
public:
    static constexpr int kDisabled = 1774;
    static constexpr int kRising = 1775;
    static constexpr int kFalling = 1776;

    SonarOnePPS(SonarOptionAccess& sonar, bool twoChoices);

    void refresh() override;
    bool twoChoices() const { return twoChoices_; }

protected:
    void onClick(int id) override;

private:
    SonarOptionAccess& sonar_;
    bool twoChoices_;
    int32_t seenLink_ = -2;
    int32_t seenValue_ = -2;
};

ui::FormLayout sonarOnePpsLayout();

}  // namespace qv
