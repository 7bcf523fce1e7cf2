#pragma once
// The two-frequency transmit page of the Mardis line ("Towfish Control"), also the only sonar
// page of the survey edition: per frequency "Sonar On" and the range as a whole number with
// its spin, high frequency on top, and the signal meters and frequencies of both. On the
// survey edition the ranges are typed, stepped and shown in the active survey's range units
// (bounded to 5..300 m), and the group title names the unit.

#include "pages/SonarPage.h"

namespace qv {

class transmitMardisPropPage final : public SonarPage {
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
        RangeGroup = 1768,
    };

    transmitMardisPropPage(const ControlPageArgs& args, const ControlPageContext& context,
                           const PageServices& services);

    void loadSettings() override;
    void refresh() override;

private:
    void onCommitBox(int id, std::optional<double> value) override;
    void onSpin(int id, int delta) override;
    void onClick(int id) override;

    // The survey's range units while the survey edition has an active survey.
    std::optional<int32_t> surveyUnits() const;
    // What a box shows of a range in metres.
    std::string shownRange(float metres) const;
    // The survey edition's step in whole units of the survey.
    void stepInUnits(int slot, int box, int delta);
    float bound(int box, float value) const;

    ShownSlot low_, high_;
};

}  // namespace qv
