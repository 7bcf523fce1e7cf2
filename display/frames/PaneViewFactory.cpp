#include "display/frames/PaneViewFactory.h"

#include <QScrollBar>

#include "display/document/DisplayViewTable.h"
#include "display/views/CReflectionView.h"
#include "display/views/CSBWaterFallView.h"
#include "display/views/CSBWaveFormView.h"
#include "display/views/CWaterFallView.h"
#include "display/views/CWaveFormView.h"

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

StandardPaneViewFactory::StandardPaneViewFactory(DisplayViewTable& views, int arrangement)
    : views_(views), arrangement_(arrangement) {}

QWidget* StandardPaneViewFactory::createView(PaneView kind, int, QWidget* parent) {
    BufferedView* view = nullptr;
    int slot = -1;
    ViewKind tableKind = ViewKind::SideScanWaterfall;
    switch (kind) {
        case PaneView::SideScanWaterfall: {
            // Claims its slot in the document's table itself.
            auto* v = new CWaterFallView(&views_.sideScanWaterfalls(), arrangement_, parent);
            v->resize(0, 0);
            return v;
        }
        case PaneView::SideScanWaveform: {
            auto* v = new CWaveFormView(&waveforms_, arrangement_, parent);
            slot = v->slot();
            tableKind = ViewKind::SideScanWaveform;
            view = v;
            break;
        }
        case PaneView::Reflection: {
            auto* v = new CReflectionView(&reflections_, &subBottomWaveforms_, parent);
            slot = v->slot();
            tableKind = ViewKind::Reflection;
            view = v;
            break;
        }
        case PaneView::SubBottomWaterfall: {
            auto* v = new CSBWaterFallView(&subBottomWaterfalls_, parent);
            slot = v->slot();
            tableKind = ViewKind::SubBottomWaterfall;
            view = v;
            break;
        }
        case PaneView::SubBottomWaveform: {
            auto* v = new CSBWaveFormView(&subBottomWaveforms_, &reflections_, parent);
            slot = v->slot();
            tableKind = ViewKind::SubBottomWaveform;
            view = v;
            break;
        }
    }
    if (!view) return nullptr;
    view->resize(0, 0);
    // A view without a free slot still fills its pane; the document just never reaches it.
    if (views_.place(tableKind, slot, view)) {
        DisplayView* registered = view;
        DisplayViewTable* table = &views_;
        QObject::connect(view, &QObject::destroyed, [table, registered] { table->release(registered); });
    }
    return view;
}

void StandardPaneViewFactory::attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) {
    switch (kind) {
        case PaneView::SideScanWaterfall:
            static_cast<CWaterFallView*>(view)->setScrollBar(bar);
            break;
        case PaneView::SubBottomWaterfall:
            static_cast<CSBWaterFallView*>(view)->setScrollBar(bar);
            break;
        case PaneView::SubBottomWaveform: {
            auto* waveform = static_cast<CSBWaveFormView*>(view);
            QObject::connect(bar, &QScrollBar::valueChanged, waveform, [waveform] { waveform->noteScrollEvent(); });
            break;
        }
        case PaneView::SideScanWaveform:
        case PaneView::Reflection:
            // They follow the view they stand beside, not a bar of their own.
            break;
    }
}

}  // namespace qv
