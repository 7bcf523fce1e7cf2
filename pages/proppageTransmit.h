#pragma once
// The two-frequency transmit page ("Transmit"): per frequency a "Sonar On" box and the range
// with its spin, high frequency on top. The ranges are bounded by the page itself, the high
// frequency to 5..250 m and the low to 5..1500 m, whatever the model. No meters.

#include "pages/SonarPage.h"

namespace qv {

class proppageTransmit final : public SonarPage {
public:
    enum Control : int {
        LowOn = 255,
        LowRange = 258,
        LowSpin = 259,
        HighOn = 266,
        HighRange = 269,
        HighSpin = 270,
    };

    proppageTransmit(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

    ShownSlot low_, high_;
};

}  // namespace qv
