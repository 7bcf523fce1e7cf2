#pragma once
// The start dialog (451, "Quorvane Nerrin"): start a new survey, continue or review the last
// one or an earlier one, or end the program.

#include "survey/dialogs/NerrinDialog.h"
#include "ui/FormLayout.h"

namespace qv {

class NerrinStartDialog final : public NerrinDialog {
public:
    static constexpr int kStartNew = 1730;
    static constexpr int kContinueLast = 1731;
    static constexpr int kContinuePast = 1732;
    static constexpr int kLastSurvey = 1733;
    static constexpr int kReviewPast = 1734;
    static constexpr int kCurrentTeam = 1735;
    static constexpr int kReviewLast = 1736;

    explicit NerrinStartDialog(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void command(int id) override;
    // The last survey, the surveys and the current team as the store holds them now.
    void fill();
    void continueLast(bool review);
};

}  // namespace qv
