#pragma once
// The one-frequency transmit page of the dynamically focused Mardis ("Towfish Control"):
// "Sonar On", the range with its spin, and the port and starboard signal meters. Slot 1.

#include "pages/SonarPage.h"

namespace qv {

class proppageTransmitMardisDF final : public SonarPage {
public:
    enum Control : int {
        SonarOn = 255,
        Range = 258,
        RangeSpin = 259,
        PortLevel = 265,
        StarboardLevel = 266,
    };

    proppageTransmitMardisDF(const ControlPageArgs& args, const ControlPageContext& context,
                             const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

    ShownSlot shown_;
};

}  // namespace qv
