#pragma once
// The towfish transmit page of the synthetic-aperture side-scan ("Towfish Control"), slot 1:
// "Sonar On", the range on its own ladder, and the pulse chosen from the sonar's list; a pulse
// choice re-queries the multi-pulse calibration. The list is filled whenever the sonar reports
// a new one (the displays window calls fillPulseList).

#include <vector>

#include "core/sonar/PulseEntry.h"
#include "pages/SonarPage.h"

namespace qv {

class proppageTransmitSAS final : public SonarPage {
public:
    enum Control : int {
        SonarOn = 255,
        Range = 258,
        RangeSpin = 259,
        Pulse = 272,
        MeterGroup = 1896,
        PortLevel = 265,
        StarboardLevel = 266,
    };
    static constexpr int kSlot = 1;

    proppageTransmitSAS(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;
    void fillPulseList() override;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    void choosePulse(int index);

    ControlPageContext context_;
    std::vector<PulseEntry> table_;
    ShownSlot shown_;
    bool transmitAllowed_ = true;
};

}  // namespace qv
