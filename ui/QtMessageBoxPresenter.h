#pragma once
// Shows the message-box service's boxes with QMessageBox on the GUI thread, whichever
// thread asks. A thread other than the GUI thread waits for the answer, unless the program
// is ending (closeAll): the exit sequence stops the bus threads that ask, so none of them may
// wait on a box that the same sequence, running on the GUI thread, keeps from being answered.

#include <QObject>
#include <atomic>

#include "platform/MessageBoxService.h"

namespace qv::ui {

class QtMessageBoxPresenter final : public QObject, public platform::MessageBoxPresenter {
    Q_OBJECT
public:
    explicit QtMessageBoxPresenter(QObject* parent = nullptr);
    platform::BoxResult present(const platform::MessageBoxRecord& box) override;
    // GUI thread.
    void closeAll() override;

    // Installs one presenter for the QApplication's lifetime.
    static void install();

private:
    std::atomic<bool> closing_{false};
};

}  // namespace qv::ui
