#pragma once
// The one-frequency multi-pulse transmit page ("Towfish Control"): "Sonar On", the range with
// its spin, the survey-speed class (the pulse-count limit the sonar chooses its pulses by) and
// the port and starboard signal meters with the pulse count of the latest ping. Slot 1.

#include "pages/SonarPage.h"

namespace qv {

class proppageTransmitMP final : public SonarPage {
public:
    enum Control : int {
        SonarOn = 255,
        Range = 258,
        RangeSpin = 259,
        PortLevel = 265,
        StarboardLevel = 266,
        SurveySpeed = 272,
        PulseText = 1174,
    };

    proppageTransmitMP(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;
    // Refills the survey-speed list from slot 1 (an unknown class becomes 0 and is sent).
    void fillSurveySpeedList();

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void onSelectItem(int id, int index) override;

    ShownSlot shown_;
    int32_t shownSpeed_ = 0;
    bool listFilled_ = false;
};

}  // namespace qv
