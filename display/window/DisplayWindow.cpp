#include "display/window/DisplayWindow.h"

#include <QProxyStyle>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimerEvent>
#include <algorithm>

#include "display/window/ControlPageWidget.h"

namespace qv {
namespace {

// How often the timer looks at the program clock.
constexpr int kPollMs = 5;

QWidget* widgetOf(ControlPage* page) {
    return dynamic_cast<QWidget*>(page);
}

// The least room beside a tab's title, both sides together (the style gives 24 pixels).
constexpr int kLeastTabTitleRoom = 4;

// The room beside the control bar's tab titles, as its tab bar sets it.
class TabTitleRoom final : public QProxyStyle {
public:
    int room = -1;  // the style's own while negative
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace && room >= 0) return room;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The control bar's tabs, every title whole: where a type's tabs need more than the sheet's
// width (a dozen of them at the default main window) the room beside each title shrinks, down
// to a few pixels, so that the last tabs do not wait past the right edge behind the arrows
// (which come only where even that is too wide).
class FittingTabBar final : public QTabBar {
public:
    FittingTabBar() { setStyle(&room_); }
    // Back on the application's style before its own goes.
    ~FittingTabBar() override { setStyle(nullptr); }

    void fitTo(int width) {
        if (count() == 0) return;
        const int styleRoom = room_.baseStyle()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
        const int now = room_.room >= 0 ? room_.room : styleRoom;
        int total = 0;
        for (int i = 0; i < count(); ++i) total += QTabBar::tabSizeHint(i).width();
        const int titles = total - count() * now;
        const int room = std::clamp((width - titles) / count(), kLeastTabTitleRoom, styleRoom);
        if (room == now) return;
        room_.room = room;
        // Measured and laid out again with the new room.
        setElideMode(elideMode());
    }

private:
    TabTitleRoom room_;
};

class ControlSheet final : public QTabWidget {
public:
    ControlSheet() : tabs_(new FittingTabBar) { setTabBar(tabs_); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        tabs_->fitTo(event->size().width());
        QTabWidget::resizeEvent(event);
    }
    void tabInserted(int index) override {
        QTabWidget::tabInserted(index);
        tabs_->fitTo(width());
    }

private:
    FittingTabBar* tabs_;
};

}  // namespace

DisplayWindow::DisplayWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("Quorvane");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The sheet scrolls in its holder only when even its least size is more than the room the
    // window has for it; a page taller or wider than its room scrolls under the tab row.
    holder_ = new QScrollArea(this);
    holder_->setObjectName("controlSheetHolder");
    holder_->setFrameShape(QFrame::NoFrame);
    holder_->setWidgetResizable(false);
    holder_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    holder_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sheet_ = new ControlSheet;
    sheet_->setObjectName("controlSheet");
    holder_->setWidget(sheet_);
}

DisplayWindow::~DisplayWindow() {
    stopTimer();
    // The pages go before the sheet they sit in (core_ is a member, freed before the children).
}

bool DisplayWindow::createPages(SystemType systemType, bool noSaveMode, CSubBottomData* document) {
    ControlPageWidgetFactory factory;
    return createPages(systemType, noSaveMode, factory, ControlPageContext{.document = document});
}

bool DisplayWindow::createPages(SystemType systemType, bool noSaveMode, ControlPageFactory& factory,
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
    // The sheet takes the room there is, its pages scrolling under the tab row where they are
    // taller or wider; the holder scrolls only a sheet smaller than its least size.
    const QSize least = sheet_->minimumSizeHint();
    const int height = std::max(std::min(sheetHeight, room.height()), least.height());
    const int bar = height > room.height() ? holder_->verticalScrollBar()->sizeHint().width() : 0;
    sheet_->resize(std::max(room.width() - bar, least.width()), height);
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
