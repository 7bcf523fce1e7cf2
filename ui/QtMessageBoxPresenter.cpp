/*
 * Turns a request for a message box into a modal QMessageBox on the GUI thread and brings the
 * chosen button back as a BoxResult. A request from the GUI thread runs the box directly; one from
 * another thread is queued to the presenter, and the caller sleeps on an answer it shares with the
 * queued call. The atomic closing_ joins the two sides at exit: once closeAll sets it, waiting
 * threads leave with the declining answer and queued requests no longer open a box.
 */
#include "ui/QtMessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ui/ModalRunner.h"

namespace qv::ui {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;

namespace {

// The box's property that closeAll answers it with.
constexpr const char* kDecliningButton = "qvDecliningButton";

QMessageBox::StandardButton buttonOf(BoxResult result) {
    switch (result) {
        case BoxResult::Cancel: return QMessageBox::Cancel;
        case BoxResult::Retry: return QMessageBox::Retry;
        case BoxResult::Yes: return QMessageBox::Yes;
        case BoxResult::No: return QMessageBox::No;
        case BoxResult::Ok: break;
    }
    return QMessageBox::Ok;
}

BoxResult showNow(const platform::MessageBoxRecord& box) {
    QMessageBox mb;
    // Also marks the box as one of this presenter's: closeAll passes over message boxes without
    // the property.
    mb.setProperty(kDecliningButton, static_cast<int>(buttonOf(platform::decliningAnswer(box.buttons))));
    mb.setWindowTitle(QString::fromStdString(box.caption));
    mb.setText(QString::fromStdString(box.text));
    switch (box.icon) {
        case BoxIcon::Information: mb.setIcon(QMessageBox::Information); break;
        case BoxIcon::Warning: mb.setIcon(QMessageBox::Warning); break;
        case BoxIcon::Error: mb.setIcon(QMessageBox::Critical); break;
        case BoxIcon::Question: mb.setIcon(QMessageBox::Question); break;
        case BoxIcon::None: break;
    }
    switch (box.buttons) {
        case BoxButtons::Ok: mb.setStandardButtons(QMessageBox::Ok); break;
        case BoxButtons::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case BoxButtons::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case BoxButtons::YesNoCancel:
            mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case BoxButtons::RetryCancel:
            mb.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
            break;
    }
    // The exit ends a box it finds open with the answer that declines.
    ModalDialogLoop loop(mb, static_cast<int>(buttonOf(platform::decliningAnswer(box.buttons))));
    switch (mb.exec()) {
        case QMessageBox::Cancel: return BoxResult::Cancel;
        case QMessageBox::Retry: return BoxResult::Retry;
        case QMessageBox::Yes: return BoxResult::Yes;
        case QMessageBox::No: return BoxResult::No;
        default: return BoxResult::Ok;
    }
}

}  // namespace

QtMessageBoxPresenter::QtMessageBoxPresenter(QObject* parent) : QObject(parent) {}

BoxResult QtMessageBoxPresenter::present(const platform::MessageBoxRecord& box) {
    auto* app = QCoreApplication::instance();
    // Without an application object no box can be shown, so the caller goes on as if Ok had been
    // pressed.
    if (!app) return BoxResult::Ok;
    // Queuing here and then waiting would block the very thread that has to run the queued call.
    if (QThread::currentThread() == app->thread()) return showNow(box);
    const BoxResult declined = platform::decliningAnswer(box.buttons);
    if (closing_) return declined;
    // The answer is shared with the GUI thread's call, which may outlive this one.
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        bool given = false;
        BoxResult result = BoxResult::Ok;
    };
    auto answer = std::make_shared<Answer>();
    // The lambda holds its own copies of the record and the answer pointer, since present() may
    // have returned by the time it runs.
    QMetaObject::invokeMethod(
        this,
        [this, answer, box, declined] {
            // closing_ is read again because the exit may have begun while the call sat in the
            // queue. The box runs before the mutex is taken: held during the box, the mutex would
            // keep the waiting thread from waking to see closing_.
            const BoxResult result = closing_ ? declined : showNow(box);
            std::lock_guard lock(answer->mutex);
            answer->result = result;
            answer->given = true;
            answer->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(answer->mutex);
    while (!answer->given) {
        if (closing_) return declined;
        // closeAll does not notify this condition, so the wait ends every 50 ms to look at
        // closing_ again. The loop on given also absorbs spurious wake-ups.
        answer->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    return answer->result;
}

void QtMessageBoxPresenter::closeAll() {
    // Set before the open boxes are ended, so that a request still queued cannot put up a new one
    // behind them.
    closing_ = true;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* mb = qobject_cast<QMessageBox*>(w);
        if (mb && mb->isVisible() && mb->property(kDecliningButton).isValid())
            mb->done(mb->property(kDecliningButton).toInt());
    }
}

void QtMessageBoxPresenter::install() {
    auto* app = QCoreApplication::instance();
    auto* presenter = new QtMessageBoxPresenter(app);
    platform::MessageBoxService::instance().setPresenter(presenter);
    // QObject emits destroyed before it deletes its children, so the service drops its pointer
    // while the presenter, a child of the application, still exists.
    QObject::connect(app, &QObject::destroyed, [] {
        platform::MessageBoxService::instance().setPresenter(nullptr);
    });
}

}  // namespace qv::ui
