#pragma once
// The new-survey dialog (452, "Start a New Survey"): the survey's name, description and type,
// the ranges and speed the type suggests in the current team's units, and the team, which
// "Change Team" replaces.

#include "common/survey/SurveyRecord.h"
#include "survey/dialogs/NerrinDialog.h"
#include "survey/dialogs/SurveyTypePresets.h"
#include "ui/FormLayout.h"

namespace qv {

class NerrinNewSurvey final : public NerrinDialog {
public:
    static constexpr int kTeamName = 1735;
    static constexpr int kSpeedUnits = 1736;
    static constexpr int kPalette = 1737;
    static constexpr int kRangeUnits = 1738;
    static constexpr int kHighRange = 1739;
    static constexpr int kDepthUnits = 1740;
    static constexpr int kLowRange = 1741;
    static constexpr int kDescription = 1742;
    static constexpr int kMaximumSpeed = 1743;
    static constexpr int kChangeTeam = 1753;
    static constexpr int kTeamDescription = 1754;
    static constexpr int kFirstType = 1755;  // 1755..1761: types 1..7
    static constexpr int kCreate = 1763;
    static constexpr int kName = 1766;
    static constexpr int kBackButton = 1767;

    explicit NerrinNewSurvey(NerrinServices& services);
    static const ui::FormLayout& layout();

    const SurveyRecord& record() const { return record_; }

private:
    void command(int id) override;
    void onEditText(int id) override;
    // The team part of the record from the current team, and the team's texts.
    void takeTeam();
    void applyPresets();
    void createSurvey();

    SurveyRecord record_;
    SurveyPresetTexts texts_;
};

}  // namespace qv
