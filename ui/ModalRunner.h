#pragma once
// Running a dialog modally, injectable: the program runs the dialog's own loop, a test plugs
// in a scripted runner that hands the dialog to a script (which may fill in its controls)
// and returns the result the script chose, without a loop and without an operator.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ModalLoops.h"

class QDialog;

namespace qv::ui {

// A modal dialog's loop joined to the program's exit rule (platform::ModalLoops): while it
// lives, an exit ends the dialog with `result` (0, QDialog::Rejected: the operator's Cancel)
// and waits for its loop to return. Held around the dialog's exec(): QtModalRunner,
// QtFileChooser and the message-box presenter hold one, so a dialog run through them joins
// the rule; a dialog that runs exec() itself holds its own.
class ModalDialogLoop {
public:
    explicit ModalDialogLoop(QDialog& dialog, int result = 0);
    // The exit ended the dialog: its answer counts as cancelled.
    bool ended() const { return scope_.ended(); }

private:
    platform::ModalLoops::Scope scope_;
};

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // The dialog's result: QDialog::Accepted or QDialog::Rejected (or its own done() code).
    virtual int run(QDialog& dialog) = 0;
};

// The dialog's own loop, joined to the exit rule.
class QtModalRunner final : public ModalRunner {
public:
    int run(QDialog& dialog) override;
};

class ScriptedModalRunner final : public ModalRunner {
public:
    // Called with the dialog shown; returns the result. Without a script: Rejected.
    using Script = std::function<int(QDialog&)>;
    void answer(Script script) { scripts_.push_back(std::move(script)); }
    int run(QDialog& dialog) override;
    // Window titles of the dialogs run, in order.
    const std::vector<std::string>& titles() const { return titles_; }

private:
    std::deque<Script> scripts_;
    std::vector<std::string> titles_;
};

}  // namespace qv::ui
