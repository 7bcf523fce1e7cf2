#include "ui/ModalRunner.h"

#include <QDialog>

namespace qv::ui {

int QtModalRunner::run(QDialog& dialog) { return dialog.exec(); }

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
