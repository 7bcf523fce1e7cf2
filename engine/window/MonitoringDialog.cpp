/*
 * Turns both ways of dismissing the modeless dialog, closing it or pressing Escape, into
 * closedByUser while the dialog itself stays open.
 */
#include "engine/window/MonitoringDialog.h"

#include <QCloseEvent>

namespace qv::engine {

MonitoringDialog::MonitoringDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
    setWindowTitle(caption);
    setModal(false);
    resize(320, 240);
}

void MonitoringDialog::closeEvent(QCloseEvent* event) {
    event->ignore();  // the main window destroys it
    emit closedByUser();
}

void MonitoringDialog::reject() { emit closedByUser(); }

}  // namespace qv::engine
