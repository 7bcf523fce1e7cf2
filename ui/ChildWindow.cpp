#include "ui/ChildWindow.h"

#include <QCloseEvent>

#include "ui/TextFit.h"
#include "ui/ValueBox.h"

namespace qv::ui {

ChildWindow::ChildWindow(QWidget* parent) : QDialog(parent) {
    setModal(false);
    setCloseBox(false);
    keepTitleWhole(*this);
}

ChildWindow::~ChildWindow() {
    dropCommits(*this);
}

void ChildWindow::setCloseBox(bool shown) {
    // The title alone: the window manager is told the window has no close function, so it
    // draws no close box (and offers no close in its menu or by key).
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (shown) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
}

void ChildWindow::commitTypedValue() {
    if (auto* box = qobject_cast<ValueBox*>(focusWidget())) box->commit();
}

void ChildWindow::accept() {
    if (owner_) owner_->childWindowDone(*this);
    QDialog::accept();
}

void ChildWindow::reject() {
    endByKeyOrCloseBox();
}

void ChildWindow::endByKeyOrCloseBox() {
    commitTypedValue();
    cancel();
}

void ChildWindow::closeEvent(QCloseEvent* event) {
    if (isVisible()) endByKeyOrCloseBox();
    event->accept();
}

}  // namespace qv::ui
