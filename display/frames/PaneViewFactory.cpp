#include "display/frames/PaneViewFactory.h"

#include <QPainter>
#include <QScrollBar>

#include "display/views/CWaterFallView.h"

namespace qv {

const char* paneViewName(PaneView kind) {
    switch (kind) {
        case PaneView::SideScanWaveform:
            return "SideScanWaveform";
        case PaneView::SideScanWaterfall:
            return "SideScanWaterfall";
        case PaneView::Reflection:
            return "Reflection";
        case PaneView::SubBottomWaterfall:
            return "SubBottomWaterfall";
        case PaneView::SubBottomWaveform:
            return "SubBottomWaveform";
    }
    return "";
}

StandardPaneViewFactory::StandardPaneViewFactory(WaterfallSlots* waterfalls, int arrangement)
    : waterfalls_(waterfalls), arrangement_(arrangement) {}

QWidget* StandardPaneViewFactory::createView(PaneView kind, int side, QWidget* parent) {
    QWidget* view = nullptr;
    if (kind == PaneView::SideScanWaterfall) view = new CWaterFallView(waterfalls_, arrangement_, parent);
    else view = new PlaceholderPaneView(kind, side, parent);
    view->resize(0, 0);
    return view;
}

void StandardPaneViewFactory::attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) {
    if (kind == PaneView::SideScanWaterfall) static_cast<CWaterFallView*>(view)->setScrollBar(bar);
}

PlaceholderPaneView::PlaceholderPaneView(PaneView kind, int side, QWidget* parent)
    : QWidget(parent), kind_(kind), side_(side) {
    setObjectName(QStringLiteral("placeholder:") + QString::fromLatin1(paneViewName(kind)));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlaceholderPaneView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(32, 32, 32));
}

}  // namespace qv
