#include "survey/ui/NerrinDialogWindow.h"

#include <QVBoxLayout>

#include "survey/dialogs/NerrinDialogTable.h"
#include "ui/FormWidget.h"
#include "ui/TextFit.h"

namespace qv {

NerrinDialogWindow::NerrinDialogWindow(const NerrinDialogRow& row, std::unique_ptr<NerrinDialog> model,
                                       QWidget* parent)
    : QDialog(parent), model_(std::move(model)) {
    ui::keepTitleWhole(*this);
    setObjectName(QString::fromUtf8(row.className.data(), static_cast<qsizetype>(row.className.size())));
    setWindowTitle(QString::fromUtf8(row.caption.data(), static_cast<qsizetype>(row.caption.size())));
    form_ = new ui::FormWidget(*model_, row.layout(), this);
    // A command may run other dialogs that create the files later steps read: every write
    // reaches its file when the call that makes it returns, not when the command ends.
    form_->setHandlersInOnePass(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(form_);
    model_->onEnd([this](NerrinResult result) { done(static_cast<int>(result)); });
}

NerrinDialogWindow::~NerrinDialogWindow() {
    model_->onEnd({});
    // The form goes before the model it reports to.
    delete form_;
}

QWidget* NerrinDialogWindow::control(int id) const {
    return form_->control(id);
}

void NerrinDialogWindow::done(int result) {
    ended_ = true;
    QDialog::done(result);
}

void NerrinDialogWindow::reject() {
    done(static_cast<int>(NerrinResult::EndProgram));
}

}  // namespace qv
