#include "ui/InfoBox.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>

namespace qv::ui {
namespace {

class StaysUp final : public QObject {
public:
    explicit StaysUp(QDialog& box) : QObject(&box), box_(box) { box.installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &box_ && event->type() == QEvent::WindowStateChange &&
            (box_.windowState() & Qt::WindowMinimized)) {
            // After the window manager's own handling of the change: restored inside it, the
            // state would be set back by the change still under way.
            QMetaObject::invokeMethod(this, [this] { restore(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void restore() {
        if (!(box_.windowState() & Qt::WindowMinimized)) return;
        box_.setWindowState(box_.windowState() & ~Qt::WindowMinimized);
        if (!box_.isVisible()) return;
        box_.show();
        box_.raise();
        box_.activateWindow();
    }

    QDialog& box_;
};

}  // namespace

void keepInfoBoxUp(QDialog& box) {
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
    new StaysUp(box);
}

}  // namespace qv::ui
