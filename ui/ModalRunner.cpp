#include "ui/ModalRunner.h"

#include <QDialog>

namespace qv::ui {

ModalDialogLoop::ModalDialogLoop(QDialog& dialog, int result)
    : scope_([&dialog, result] {
          // Queued to the dialog: it ends the loop that runs, or the one about to start, and
          // comes to nothing once the dialog is gone.
          QMetaObject::invokeMethod(&dialog, [&dialog, result] { dialog.done(result); }, Qt::QueuedConnection);
      }) {}

int QtModalRunner::run(QDialog& dialog) {
    ModalDialogLoop loop(dialog);
    return dialog.exec();
}

int ScriptedModalRunner::run(QDialog& dialog) {
    titles_.push_back(dialog.windowTitle().toStdString());
    dialog.show();
    int result = QDialog::Rejected;
    if (!scripts_.empty()) {
        Script script = std::move(scripts_.front());
        scripts_.pop_front();
        result = script(dialog);
    }
    dialog.done(result);
    dialog.hide();
    return result;
}

}  // namespace qv::ui
