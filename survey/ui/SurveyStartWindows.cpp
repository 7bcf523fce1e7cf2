#include "survey/ui/SurveyStartWindows.h"

#include "survey/dialogs/NerrinDialogTable.h"
#include "survey/ui/NerrinDialogWindow.h"
#include "ui/FileChooser.h"
#include "ui/ModalRunner.h"

namespace qv {

SurveyStartWindows::SurveyStartWindows(ui::ModalRunner& runner, ui::FileChooser& files,
                                       std::function<void()> reviewMode)
    : runner_(runner), files_(files), reviewMode_(std::move(reviewMode)) {}

bool SurveyStartWindows::runNewTeam(SurveyTeamStore& store) {
    // "Back" here has no dialog to go back to: like Cancel, it ends the program.
    return runFirst(store, NerrinDialogKind::NewTeam) == NerrinResult::Ok;
}

bool SurveyStartWindows::runStart(SurveyTeamStore& store) {
    return runFirst(store, NerrinDialogKind::Start) != NerrinResult::EndProgram;
}

NerrinResult SurveyStartWindows::runFirst(SurveyTeamStore& store, NerrinDialogKind kind) {
    store_ = &store;
    const NerrinResult result = run(kind);
    store_ = nullptr;
    return result;
}

NerrinResult SurveyStartWindows::run(NerrinDialogKind kind) {
    const NerrinDialogRow& row = nerrinDialogRow(kind);
    NerrinServices services{*store_, *this, reviewMode_};
    NerrinDialogWindow window(row, row.make(services));
    running_.push_back(&window);
    // Hiding the dialog while one it opened runs may return the toolkit's loop: the dialog
    // runs again until it is ended.
    int code = 0;
    do {
        code = runner_.run(window);
    } while (!window.ended());
    running_.pop_back();
    // What the dialog asked for counts; a run ended from outside (the program's exit) ends the
    // program.
    return window.model().ending().value_or(nerrinResultOfCode(code));
}

NerrinResult SurveyStartWindows::open(NerrinDialogKind kind) {
    QDialog* opener = running_.empty() ? nullptr : running_.back();
    if (opener) opener->hide();
    const NerrinResult result = run(kind);
    // The opener goes on only after Back; otherwise it ends at once.
    if (opener && result == NerrinResult::Back) opener->show();
    return result;
}

std::optional<std::string> SurveyStartWindows::chooseFile(const ui::FileRequest& request) {
    QDialog* opener = running_.empty() ? nullptr : running_.back();
    if (opener) opener->hide();
    std::optional<std::string> chosen = files_.choose(opener, request);
    if (opener) opener->show();
    return chosen;
}

}  // namespace qv
