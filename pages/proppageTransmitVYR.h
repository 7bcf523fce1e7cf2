#pragma once
// The ice-profiling transmit page ("Towfish Control"): "Sonar On", the range in yards with its
// spin, and the port and starboard signal meters. Slot 1. The range is stored in metres and
// shown and typed in yards; this page leaves the transmit flags alone.

#include <string>

#include "pages/SonarPage.h"

namespace qv {

class proppageTransmitVYR final : public SonarPage {
public:
    enum Control : int {
        SonarOn = 255,
        Range = 258,
        RangeSpin = 259,
        PortLevel = 265,
        StarboardLevel = 266,
    };
    static constexpr float kYardsPerMetre = 1.09361f;
    static constexpr float kMetresPerYard = 0.9144f;

    proppageTransmitVYR(const ControlPageArgs& args, const ControlPageContext& context, const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;
    float yardsInForce() const;

    int32_t shownOn_ = 0;
    float shownYards_ = 0;
    int shownWholeYards_ = 0;
    std::string shownPulse_;
};

}  // namespace qv
