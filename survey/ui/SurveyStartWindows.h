#pragma once
// The start-up dialogs of the survey/team edition as the program runs them: each dialog in its
// window, run through the program's modal runner (a test scripts it), files chosen through its
// file chooser. A dialog that opens another hides while the other runs.

#include <functional>
#include <vector>

#include "survey/SurveyStart.h"
#include "survey/dialogs/NerrinDialog.h"

class QDialog;

namespace qv {

namespace ui {
class FileChooser;
class ModalRunner;
}  // namespace ui

class SurveyStartWindows final : public SurveyStartDialogs, private NerrinDialogChain {
public:
    // runner and files must outlive this; reviewMode turns the application's review mode on.
    SurveyStartWindows(ui::ModalRunner& runner, ui::FileChooser& files, std::function<void()> reviewMode);

    bool runNewTeam(SurveyTeamStore& store) override;
    bool runStart(SurveyTeamStore& store) override;

private:
    NerrinResult open(NerrinDialogKind kind) override;
    std::optional<std::string> chooseFile(const ui::FileRequest& request) override;
    // The dialog as the first of a chain over the store.
    NerrinResult runFirst(SurveyTeamStore& store, NerrinDialogKind kind);
    NerrinResult run(NerrinDialogKind kind);

    ui::ModalRunner& runner_;
    ui::FileChooser& files_;
    std::function<void()> reviewMode_;
    SurveyTeamStore* store_ = nullptr;
    // The dialogs running, the innermost last.
    std::vector<QDialog*> running_;
};

}  // namespace qv
