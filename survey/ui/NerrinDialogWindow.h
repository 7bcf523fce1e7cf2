#pragma once
// The window of one start-up dialog of the survey/team edition: a modal dialog holding the
// dialog's form. It ends when the model asks (OK, Back, the end of the program); Escape and
// the close box end the program. User-interface thread only.

#include <QDialog>
#include <memory>

#include "survey/dialogs/NerrinDialog.h"

namespace qv {

namespace ui {
class FormWidget;
}
struct NerrinDialogRow;

class NerrinDialogWindow final : public QDialog {
    Q_OBJECT
public:
    NerrinDialogWindow(const NerrinDialogRow& row, std::unique_ptr<NerrinDialog> model, QWidget* parent = nullptr);
    ~NerrinDialogWindow() override;

    NerrinDialog& model() const { return *model_; }
    // The widget of a control of the model, null for an id it does not have.
    QWidget* control(int id) const;

    // The dialog was ended (done), rather than only hidden while a dialog it opened runs: the
    // toolkit's modal loop also returns when its dialog hides.
    bool ended() const { return ended_; }

public slots:
    // Escape and the close box: the end of the program.
    void reject() override;
    void done(int result) override;

private:
    bool ended_ = false;
    std::unique_ptr<NerrinDialog> model_;
    ui::FormWidget* form_ = nullptr;
};

}  // namespace qv
