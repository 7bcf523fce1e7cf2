#include "ui/QtMessageBoxPresenter.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace qv::ui {

using platform::BoxButtons;
using platform::BoxIcon;
using platform::BoxResult;

namespace {

BoxResult showNow(const platform::MessageBoxRecord& box) {
    QMessageBox mb;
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
    if (!app) return BoxResult::Ok;
    if (QThread::currentThread() == app->thread()) return showNow(box);
    BoxResult result = BoxResult::Ok;
    QMetaObject::invokeMethod(app, [&] { result = showNow(box); }, Qt::BlockingQueuedConnection);
    return result;
}

void QtMessageBoxPresenter::install() {
    auto* app = QCoreApplication::instance();
    auto* presenter = new QtMessageBoxPresenter(app);
    platform::MessageBoxService::instance().setPresenter(presenter);
    QObject::connect(app, &QObject::destroyed, [] {
        platform::MessageBoxService::instance().setPresenter(nullptr);
    });
}

}  // namespace qv::ui
