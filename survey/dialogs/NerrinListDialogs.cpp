/*
 * Shows the store's surveys or teams four at a time on slot buttons and turns a click into a store
 * slot. The shared base class fills the page and routes the clicks; a derived class supplies
 * choose() and, if it has a button of its own, otherCommand(). Choosing a slot selects that record
 * in the store, except in the delete dialog, which removes the team and stays open. Names are read
 * from the store at each fill, so a changed list shows only after fillPage() runs again.
 */
#include "survey/dialogs/NerrinListDialogs.h"

#include "platform/MessageBoxService.h"
#include "survey/SurveyTeamStore.h"

namespace qv {

NerrinSlotPages::NerrinSlotPages(NerrinServices& services, Records records)
    : NerrinDialog(services),
      records_(records),
      firstSlot_(records == Records::Surveys ? kFirstSurveySlot : kFirstTeamSlot),
      more_(records == Records::Surveys ? kMoreSurveys : kMoreTeams) {
    // The controls must exist before fillPage() looks them up by id; a derived constructor adds
    // its own button afterwards.
    for (int n = 0; n < kSlotsPerPage; ++n) addControl(firstSlot_ + n, ui::ControlKind::Button);
    addControl(more_, ui::ControlKind::Button, records == Records::Surveys ? "More Surveys" : "More Teams");
    addControl(kBack, ui::ControlKind::Button, "Back");
    fillPage();
}

// Needs no dialog object, so it picks the ids by the same rule as the constructor; the two must
// stay in step.
ui::FormLayout NerrinSlotPages::layoutFor(Records records, int otherButton) {
    const int first = records == Records::Surveys ? kFirstSurveySlot : kFirstTeamSlot;
    ui::FormLayout layout{.stacked = true};
    ui::LayoutGroup slots;
    for (int n = 0; n < kSlotsPerPage; ++n) slots.rows.push_back({{first + n, {}, true}});
    slots.rows.push_back({{records == Records::Surveys ? kMoreSurveys : kMoreTeams}});
    layout.groups.push_back(std::move(slots));
    ui::LayoutGroup buttons;
    std::vector<ui::LayoutCell> row;
    if (otherButton != 0) row.push_back({otherButton});
    row.push_back({kBack});
    buttons.rows.push_back(std::move(row));
    layout.groups.push_back(std::move(buttons));
    return layout;
}

int NerrinSlotPages::recordCount() const {
    return records_ == Records::Surveys ? s_.store.getSurveyCount() : s_.store.getTeamCount();
}

// Null means the slot holds no record, which is how fillPage() finds the end of the list. Inside
// this class the name hides the free function recordName() that cuts names.
const std::string* NerrinSlotPages::recordName(int slot) const {
    if (records_ == Records::Surveys) {
        const SurveyRecord* survey = s_.store.surveyAt(slot);
        return survey ? &survey->name : nullptr;
    }
    const TeamRecord* team = s_.store.teamAt(slot);
    return team ? &team->name : nullptr;
}

void NerrinSlotPages::fillPage() {
    // All four buttons are cleared first, so a short page keeps no name from the page before.
    for (int n = 0; n < kSlotsPerPage; ++n) {
        ui::FormControl& button = member(firstSlot_ + n);
        button.text.clear();
        button.visible = false;
    }
    const int first = kSlotsPerPage * page_;
    int shown = 0;
    for (; shown < kSlotsPerPage; ++shown) {
        const std::string* name = recordName(first + shown);
        if (!name) break;
        ui::FormControl& button = member(firstSlot_ + shown);
        button.text = *name;
        button.visible = true;
    }
    const int next = first + shown;
    const int limit = records_ == Records::Surveys ? SurveyTeamStore::kMaxSurveys : SurveyTeamStore::kMaxTeams;
    // With six records, page 0 shows slots 0 to 3 and More appears because slot 4 is filled; page
    // 1 shows two and hides it. With exactly four, slot 4 is empty and More stays hidden. The
    // limit is tested first, so no slot beyond the store's maximum is asked for.
    show({more_}, shown == kSlotsPerPage && next < limit && recordName(next) != nullptr);
}

void NerrinSlotPages::toFirstPage() {
    page_ = 0;
    fillPage();
}

void NerrinSlotPages::command(int id) {
    if (id == kBack) {
        endWith(NerrinResult::Back);
    } else if (id == more_) {
        ++page_;
        fillPage();
    } else if (id >= firstSlot_ && id < firstSlot_ + kSlotsPerPage) {
        // On page 1 the team button 1738 gives 4 + 1, slot 5. A click on a button without a record
        // falls outside the count and does nothing.
        const int slot = kSlotsPerPage * page_ + (id - firstSlot_);
        if (slot < recordCount()) choose(slot);
    } else {
        otherCommand(id);
    }
}

NerrinChooseSurvey::NerrinChooseSurvey(NerrinServices& services) : NerrinSlotPages(services, Records::Surveys) {
    addControl(kStartNew, ui::ControlKind::Button, "Start a New Survey");
}

const ui::FormLayout& NerrinChooseSurvey::layout() {
    static const ui::FormLayout kLayout = layoutFor(Records::Surveys, kStartNew);
    return kLayout;
}

void NerrinChooseSurvey::choose(int slot) {
    s_.store.selectSurvey(slot);
    endWith(NerrinResult::Ok);
}

void NerrinChooseSurvey::otherCommand(int id) {
    // No refill is needed on Back: a survey created there ends that dialog with OK, and this one
    // with it.
    if (id == kStartNew) openChild(NerrinDialogKind::NewSurvey);
}

NerrinReviewSurvey::NerrinReviewSurvey(NerrinServices& services) : NerrinSlotPages(services, Records::Surveys) {}

const ui::FormLayout& NerrinReviewSurvey::layout() {
    static const ui::FormLayout kLayout = layoutFor(Records::Surveys, 0);
    return kLayout;
}

void NerrinReviewSurvey::choose(int slot) {
    s_.store.selectSurvey(slot);
    // The survey is selected and review mode is on before endWith() tells the window to close.
    if (s_.reviewMode) s_.reviewMode();
    endWith(NerrinResult::Ok);
}

NerrinChooseTeam::NerrinChooseTeam(NerrinServices& services) : NerrinSlotPages(services, Records::Teams) {
    addControl(kTeamManagement, ui::ControlKind::Button, "Team Management");
}

const ui::FormLayout& NerrinChooseTeam::layout() {
    static const ui::FormLayout kLayout = layoutFor(Records::Teams, kTeamManagement);
    return kLayout;
}

void NerrinChooseTeam::choose(int slot) {
    s_.store.selectTeam(slot);
    endWith(NerrinResult::Ok);
}

void NerrinChooseTeam::otherCommand(int id) {
    if (id != kTeamManagement) return;
    // Teams may have come or gone meanwhile.
    if (openChild(NerrinDialogKind::TeamManagement) == NerrinResult::Back) fillPage();
}

NerrinChooseEditTeam::NerrinChooseEditTeam(NerrinServices& services) : NerrinSlotPages(services, Records::Teams) {}

const ui::FormLayout& NerrinChooseEditTeam::layout() {
    static const ui::FormLayout kLayout = layoutFor(Records::Teams, 0);
    return kLayout;
}

void NerrinChooseEditTeam::choose(int slot) {
    // The child is opened by kind alone and gets no slot, so the choice has to reach it through
    // the store's current team.
    s_.store.selectTeam(slot);
    openChild(NerrinDialogKind::EditTeam);
}

NerrinDeleteTeam::NerrinDeleteTeam(NerrinServices& services) : NerrinSlotPages(services, Records::Teams) {}

const ui::FormLayout& NerrinDeleteTeam::layout() {
    static const ui::FormLayout kLayout = layoutFor(Records::Teams, 0);
    return kLayout;
}

void NerrinDeleteTeam::choose(int slot) {
    // The last team is never deleted; the operator gets an error box instead.
    if (s_.store.getTeamCount() > 1) {
        s_.store.deleteTeam(slot);
    } else {
        platform::MessageBoxService::instance().show("Delete Error", "There must be at least one team",
                                                     platform::BoxButtons::Ok, platform::BoxIcon::Error);
    }
    // Pages only go forward, so the list starts over: with five teams, deleting slot 4 from page 1
    // would otherwise leave an empty page.
    toFirstPage();
}

}  // namespace qv
