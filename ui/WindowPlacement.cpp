#include "ui/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace qv::ui {

using settings::WindowPlacementRecord;

WindowPlacementRecord placementOf(const QWidget& window) {
    WindowPlacementRecord r;
    r.status = window.isMinimized()   ? WindowPlacementRecord::kStatusMinimised
               : window.isMaximized() ? WindowPlacementRecord::kStatusMaximised
                                      : WindowPlacementRecord::kStatusNormal;
    const QRect normal = (window.isMinimized() || window.isMaximized()) && window.normalGeometry().isValid()
                             ? window.normalGeometry()
                             : window.geometry();
    r.left = normal.left();
    r.top = normal.top();
    r.right = normal.left() + normal.width();
    r.bottom = normal.top() + normal.height();
    return r;
}

void applyPlacement(QWidget& window, const WindowPlacementRecord& record) {
    if (window.isMinimized() || window.isMaximized()) window.showNormal();
    if (record.right > record.left && record.bottom > record.top)
        window.setGeometry(record.left, record.top, record.right - record.left, record.bottom - record.top);
    if (record.status == WindowPlacementRecord::kStatusMinimised) window.showMinimized();
    else if (record.status == WindowPlacementRecord::kStatusMaximised) window.showMaximized();
}

namespace {

// How much of a title bar stays reachable at the sides and the bottom of the screen.
constexpr int kTitleGrip = 100;

QMargins frameMarginsOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

QRect availableAround(const QWidget& window, const QRect& frame) {
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft() + QPoint(frame.width() / 2, 0));
    if (!screen) screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

// Puts the frame on the rectangle with the margins known now.
QMargins placeFrame(QWidget& window, const QRect& frame) {
    const QMargins margins = frameMarginsOf(window);
    const QRect client = clientRectOnScreen(frame, margins, availableAround(window, frame));
    window.resize(client.size());
    // A move places the frame, so the window manager puts the title bar where it belongs
    // even before it has told its size.
    window.move(client.topLeft() - QPoint(margins.left(), margins.top()));
    return margins;
}

// Waits for the window manager's frame around a window placed before it was shown, then puts
// the frame on the rectangle once more with the margins it has, and goes.
class FrameKeeper final : public QObject {
public:
    static constexpr const char* kName = "frameKeeper";

    FrameKeeper(QWidget& window, const QRect& frame, const QMargins& used)
        : QObject(&window), window_(&window), frame_(frame), used_(used) {
        setObjectName(kName);
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show)) {
            const QMargins margins = frameMarginsOf(*window_);
            if (!margins.isNull() && margins != used_) {
                window_->removeEventFilter(this);
                placeFrame(*window_, frame_);
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QRect frame_;
    QMargins used_;
};

}  // namespace

QRect clientRectOnScreen(const QRect& frame, const QMargins& margins, const QRect& screen) {
    QRect f = frame;
    if (screen.isValid()) {
        const int grip = std::min(kTitleGrip, f.width());
        if (f.left() > screen.right() + 1 - grip) f.moveLeft(screen.right() + 1 - grip);
        if (f.right() < screen.left() + grip - 1) f.moveRight(screen.left() + grip - 1);
        const int title = std::max(margins.top(), 1);
        if (f.top() > screen.bottom() + 1 - title) f.moveTop(screen.bottom() + 1 - title);
        if (f.top() < screen.top()) f.moveTop(screen.top());
    }
    return f.marginsRemoved(margins);
}

WindowPlacementRecord framePlacementOf(const QWidget& window) {
    WindowPlacementRecord r = placementOf(window);
    const QMargins m = frameMarginsOf(window);
    r.left -= m.left();
    r.top -= m.top();
    r.right += m.right();
    r.bottom += m.bottom();
    return r;
}

void applyFramePlacement(QWidget& window, const WindowPlacementRecord& record) {
    if (window.isMinimized() || window.isMaximized()) window.showNormal();
    if (record.right > record.left && record.bottom > record.top) {
        for (QObject* earlier : window.findChildren<QObject*>(FrameKeeper::kName, Qt::FindDirectChildrenOnly)) delete earlier;
        const QRect frame(record.left, record.top, record.right - record.left, record.bottom - record.top);
        const QMargins used = placeFrame(window, frame);
        // Not framed yet (not shown, or the window manager has not answered): once more when it is.
        if (used.isNull()) new FrameKeeper(window, frame, used);
    }
    if (record.status == WindowPlacementRecord::kStatusMinimised) window.showMinimized();
    else if (record.status == WindowPlacementRecord::kStatusMaximised) window.showMaximized();
}

}  // namespace qv::ui
