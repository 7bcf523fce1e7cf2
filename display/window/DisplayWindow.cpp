#include "display/window/DisplayWindow.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimerEvent>

#include "display/window/ControlPageWidget.h"

namespace qv {
namespace {

// How often the timer looks at the program clock.
constexpr int kPollMs = 5;

QWidget* widgetOf(ControlPage* page) {
    return dynamic_cast<QWidget*>(page);
}

}  // namespace

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("Quorvane");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The sheet scrolls in its holder when its tallest page is taller than the room the
    // window has for it (the default main window leaves the Disk page's lower rows outside).
    holder_ = new QScrollArea(this);
    holder_->setObjectName("controlSheetHolder");
    holder_->setFrameShape(QFrame::NoFrame);
    holder_->setWidgetResizable(false);
    holder_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    holder_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sheet_ = new QTabWidget;
    sheet_->setObjectName("controlSheet");
    holder_->setWidget(sheet_);
}

DisplayWindow::~DisplayWindow() {
    stopTimer();
    // The pages go before the sheet they sit in (core_ is a member, freed before the children).
}

bool DisplayWindow::createPages(int systemType, bool noSaveMode, CSubBottomData* document) {
    ControlPageWidgetFactory factory;
    return createPages(systemType, noSaveMode, factory, ControlPageContext{.document = document});
}

bool DisplayWindow::createPages(int systemType, bool noSaveMode, ControlPageFactory& factory,
                                const ControlPageContext& context) {
    if (!core_.createPages(systemType, noSaveMode, factory, context)) return false;
    for (ControlPage* page : core_.controlBar().tabOrder()) {
        if (QWidget* w = widgetOf(page)) {
            sheet_->addTab(w, QString::fromUtf8(page->args().title.data(),
                                                static_cast<qsizetype>(page->args().title.size())));
        }
    }
    sheet_->show();
    holder_->show();
    layoutPanes(width(), height());
    startTimer();
    return true;
}

void DisplayWindow::setPaneFrame(QWidget* frame) {
    paneFrame_ = frame;
    if (frame) {
        frame->setParent(this);
        frame->show();
    }
    layoutPanes(width(), height());
}

void DisplayWindow::showControls(bool shown) {
    controlsShown_ = shown;
    holder_->setVisible(shown);
    layoutPanes(width(), height());
}

void DisplayWindow::layoutPanes(int w, int h) {
    if (w <= 0 || h <= 0) return;
    const int s = sheet_->sizeHint().height();
    const int sheetTop = s >= h ? 0 : h - s;
    if (paneFrame_) {
        if (controlsShown_) {
            paneFrame_->setGeometry(0, 0, w, s >= h ? 0 : h - s);
            placeSheet(QRect(0, sheetTop, w, std::min(s, h)), s);
        } else {
            paneFrame_->setGeometry(0, 0, w, h);
        }
    } else {
        placeSheet(QRect(0, sheetTop, w, std::min(s, h)), s);
    }
    update();
}

void DisplayWindow::placeSheet(const QRect& room, int sheetHeight) {
    holder_->setGeometry(room);
    const int bar = sheetHeight > room.height() ? holder_->verticalScrollBar()->sizeHint().width() : 0;
    // Never narrower than the sheet's least width: a wide page scrolls sideways instead.
    sheet_->resize(std::max(room.width() - bar, sheet_->minimumSizeHint().width()), sheetHeight);
}

void DisplayWindow::startTimer() {
    if (timerId_ != 0) return;
    core_.armTimer();
    timerId_ = QObject::startTimer(kPollMs, Qt::PreciseTimer);
}

void DisplayWindow::stopTimer() {
    if (timerId_ != 0) killTimer(timerId_);
    timerId_ = 0;
}

void DisplayWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPanes(event->size().width(), event->size().height());
}

void DisplayWindow::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timerId_) {
        core_.tickIfDue();
        return;
    }
    QWidget::timerEvent(event);
}

}  // namespace qv
