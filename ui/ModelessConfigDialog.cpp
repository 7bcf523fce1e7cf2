/*
 * Joins a form model to a child window: the window owns the model, and the form inside it works on
 * that model by reference. Reloads, refreshes and double-clicks call into the model first and then
 * have the form show its control states, so the widgets display what the model has just changed.
 * Closing through accept runs the other way: typed text goes into the model, the model acts, and
 * the base class ends the window.
 */
#include "ui/ModelessConfigDialog.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/settings/IniStore.h"
#include "ui/FormWidget.h"
#include "ui/ValueBox.h"

namespace qv::ui {
namespace {

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ModelessConfigDialog::ModelessConfigDialog(std::unique_ptr<FormModel> model, const FormLayout& layout,
                                           const Frame& frame, QWidget* parent)
    : ChildWindow(parent), model_(std::move(model)) {
    setObjectName(qs(frame.className));
    setWindowTitle(qs(frame.caption));
    auto* column = new QVBoxLayout(this);
    form_ = new FormWidget(*model_, layout, this);
    column->addWidget(form_);
    // A window without a "Done" of its own (a readout, a dialog closed by its close box).
    if (frame.doneText.empty()) {
        setCloseBox(true);
        return;
    }
    done_ = new QPushButton(qs(frame.doneText), this);
    // An auto-default button would be pressed by Return typed into a box of the form, closing the
    // window.
    done_->setAutoDefault(false);
    done_->setProperty("controlId", kDoneControlId);
    done_->setObjectName(QString::number(kDoneControlId));
    done_->setToolTip(QString::fromLatin1(kDoneToolTip));
    connect(done_, &QPushButton::clicked, this, &ModelessConfigDialog::accept);
    column->addWidget(done_, 0, Qt::AlignRight);
}

ModelessConfigDialog::~ModelessConfigDialog() {
    // The form goes while the model it reports to still exists.
    dropCommits(*this);
    // Left to the base class, the child form would be deleted only after the model_ member was
    // destroyed, leaving it with a dangling reference.
    delete form_;
    form_ = nullptr;
}

void ModelessConfigDialog::accept() {
    // The commit's stores are one pass: each settings file it changes is replaced once.
    settings::IniStore::Batch pass;
    // Has to come before done(), which would otherwise act on the value from before the typing.
    commitTypedValue();
    model_->done();
    ChildWindow::accept();
}

void ModelessConfigDialog::refresh() {
    model_->refresh();
    form_->showControlStates();
}

void ModelessConfigDialog::loadControls() {
    model_->loadSettings();
    form_->showControlStates();
}

void ModelessConfigDialog::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        settings::IniStore::Batch pass;
        model_->doubleClick(event->button() == Qt::LeftButton ? FormModel::MouseButton::Left
                                                               : FormModel::MouseButton::Right);
        form_->showControlStates();
    }
    ChildWindow::mouseDoubleClickEvent(event);
}

QWidget* ModelessConfigDialog::control(int id) const {
    if (id == kDoneControlId) return done_;
    return form_ ? form_->control(id) : nullptr;
}

std::optional<std::string> ModelessConfigDialog::toolTipText(int id) const {
    if (id == kDoneControlId) return std::string(kDoneToolTip);
    return model_->toolTip(id);
}

}  // namespace qv::ui
