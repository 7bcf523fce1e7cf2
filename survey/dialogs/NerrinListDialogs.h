#pragma once
// The five list dialogs of the start-up: the surveys or teams of the store on pages of four
// slot buttons and a "More" button, and what choosing a slot does in each.

#include "survey/dialogs/NerrinDialog.h"
#include "ui/FormLayout.h"

namespace qv {

// One page at a time: slots 4 x page to 4 x page + 3 on the slot buttons, "More Surveys" or
// "More Teams" while the slot after the last one shown holds a record. Pages go forward only.
class NerrinSlotPages : public NerrinDialog {
public:
    enum class Records : uint8_t { Surveys, Teams };
    static constexpr int kSlotsPerPage = 4;
    static constexpr int kFirstSurveySlot = 1731;
    static constexpr int kMoreSurveys = 1735;
    static constexpr int kFirstTeamSlot = 1737;
    static constexpr int kMoreTeams = 1741;

    int page() const { return page_; }
    int firstSlotId() const { return firstSlot_; }
    int moreId() const { return more_; }

    // The layout of a list dialog: the slot buttons, More, the dialog's other button (0: none)
    // and Back.
    static ui::FormLayout layoutFor(Records records, int otherButton);

protected:
    NerrinSlotPages(NerrinServices& services, Records records);
    // Empties and hides the slot buttons, then shows the page's records.
    void fillPage();
    void toFirstPage();
    // Choosing the record in a slot of the store's list.
    virtual void choose(int slot) = 0;
    // A button of the dialog's own.
    virtual void otherCommand(int) {}

private:
    void command(int id) final;
    int recordCount() const;
    const std::string* recordName(int slot) const;

    const Records records_;
    const int firstSlot_;
    const int more_;
    int page_ = 0;
};

class NerrinChooseSurvey final : public NerrinSlotPages {
public:
    static constexpr int kStartNew = 1730;
    explicit NerrinChooseSurvey(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void choose(int slot) override;
    void otherCommand(int id) override;
};

class NerrinReviewSurvey final : public NerrinSlotPages {
public:
    explicit NerrinReviewSurvey(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void choose(int slot) override;
};

class NerrinChooseTeam final : public NerrinSlotPages {
public:
    static constexpr int kTeamManagement = 1736;
    explicit NerrinChooseTeam(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void choose(int slot) override;
    void otherCommand(int id) override;
};

class NerrinChooseEditTeam final : public NerrinSlotPages {
public:
    explicit NerrinChooseEditTeam(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void choose(int slot) override;
};

class NerrinDeleteTeam final : public NerrinSlotPages {
public:
    explicit NerrinDeleteTeam(NerrinServices& services);
    static const ui::FormLayout& layout();

private:
    void choose(int slot) override;
};

}  // namespace qv
