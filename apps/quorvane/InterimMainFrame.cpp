#include "apps/quorvane/InterimMainFrame.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace qv {

InterimMainFrame::InterimMainFrame(ExitHandler onExit, std::function<void()> onAbout)
    : onExit_(std::move(onExit)) {
    setObjectName("mainFrame");
    auto* central = new QWidget(this);
    central->setObjectName("displayArea");
    setCentralWidget(central);
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("E&xit", this, [this] { onExit_(startup::ExitKind::Close); });
    file->addAction("E&xit / Save Settings", this, [this] { onExit_(startup::ExitKind::SaveSettings); });
    file->addAction("Exit / &Don't Save Settings", this, [this] { onExit_(startup::ExitKind::DontSaveSettings); });
    help_ = menuBar()->addMenu("&Help");
    help_->addAction("&About Quorvane...", this, std::move(onAbout));
    resize(1024, 768);
}

QAction* InterimMainFrame::addCommand(const QString& menu, const QString& text, std::function<void()> handler) {
    QMenu* target = nullptr;
    for (QAction* a : menuBar()->actions()) {
        if (a->menu() && a->text() == menu) target = a->menu();
    }
    if (!target) {
        target = new QMenu(menu, this);
        menuBar()->insertMenu(help_->menuAction(), target);
    }
    return target->addAction(text, this, std::move(handler));
}

void InterimMainFrame::setTitle(const std::string& title) {
    setWindowTitle(QString::fromStdString(title));
}

std::string InterimMainFrame::title() const {
    return windowTitle().toStdString();
}

void InterimMainFrame::showMaximised() {
    // Maximising is the window manager's work; without one (a bare X server) the frame still
    // takes the whole screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    showMaximized();
}

void InterimMainFrame::showMinimised() {
    showMinimized();
}

void InterimMainFrame::relayout() {
    // A maximised or minimised frame is laid out by its state; moving it would end that state.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    QRect r = geometry();
    setGeometry(r.x() + 1, r.y() + 1, r.width() - 1, r.height() - 1);
    setGeometry(r);
}

void InterimMainFrame::closeFrame() {
    closing_ = true;
    close();
}

void InterimMainFrame::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    // The exit sequence closes the frame when it is done; from inside this event that close
    // is this one, so it is accepted here.
    onExit_(startup::ExitKind::Close);
    if (closing_) event->accept();
    else event->ignore();
}

}  // namespace qv
