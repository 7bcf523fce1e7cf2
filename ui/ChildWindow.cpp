#include "ui/ChildWindow.h"

#include <QCloseEvent>

#include "ui/TextFit.h"
#include "ui/ValueBox.h"

namespace qv::ui {

ChildWindow::ChildWindow(QWidget* parent) : QDialog(parent) {
    setModal(false);
    keepTitleWhole(*this);
}

ChildWindow::~ChildWindow() {
    dropCommits(*this);
}

void ChildWindow::accept() {
    if (owner_) owner_->childWindowDone(*this);
    QDialog::accept();
}

void ChildWindow::reject() {
    QDialog::reject();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    // The close box ends the window as "Done" does.
    if (owner_ && isVisible()) owner_->childWindowDone(*this);
    hide();
    event->accept();
}

}  // namespace qv::ui
