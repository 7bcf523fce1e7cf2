#pragma once
// Shows the message-box service's boxes with QMessageBox on the GUI thread, whichever
// thread asks.

#include <QObject>

#include "platform/MessageBoxService.h"

namespace qv::ui {

class QtMessageBoxPresenter final : public QObject, public platform::MessageBoxPresenter {
    Q_OBJECT
public:
    explicit QtMessageBoxPresenter(QObject* parent = nullptr);
    platform::BoxResult present(const platform::MessageBoxRecord& box) override;

    // Installs one presenter for the QApplication's lifetime.
    static void install();
};

}  // namespace qv::ui
