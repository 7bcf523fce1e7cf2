#pragma once
// Running a dialog modally, injectable: the program runs the dialog's own loop, a test plugs
// in a scripted runner that hands the dialog to a script (which may fill in its controls)
// and returns the result the script chose, without a loop and without an operator.

#include <deque>
#include <functional>
#include <string>
#include <vector>

class QDialog;

namespace qv::ui {

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // The dialog's result: QDialog::Accepted or QDialog::Rejected (or its own done() code).
    virtual int run(QDialog& dialog) = 0;
};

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
