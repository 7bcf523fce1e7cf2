/*
 * Creates the concrete view for each kind of pane and ties its entry in the document's view table
 * to the life of the widget. Most kinds go through registered(), which places the view at its slot
 * and arranges the release for when it is destroyed; side-scan waterfalls are handed the
 * document's table directly. A frame creates a view first and attaches its scroll bar afterwards,
 * naming the same kind both times.
 */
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

StandardPaneViewFactory::StandardPaneViewFactory(DisplayViewTable& views, int arrangement,
                                                 ViewEnvironment environment)
    : views_(views), arrangement_(arrangement), environment_(environment) {}

namespace {

// The view fills its pane from the first layout on; the document reaches it at the slot it
// claimed. A view without a free slot still fills its pane, the document just never reaches it.
template <class View>
QWidget* registered(DisplayViewTable& table, ViewKind kind, View* view) {
    view->resize(0, 0);
    if (table.place(kind, view->slot(), view)) {
        // Qt emits destroyed from the QObject destructor, when the derived parts of the view are
        // already gone, so the base pointer is taken now and not converted in the handler. The
        // handler refers to the table, which must therefore outlive the view.
        DisplayView* entry = view;
        QObject::connect(view, &QObject::destroyed, [&table, entry] { table.release(entry); });
    }
    return view;
}

}  // namespace

QWidget* StandardPaneViewFactory::createView(PaneView kind, int, QWidget* parent) {
    switch (kind) {
        case PaneView::SideScanWaterfall: {
            // Claims its slot in the document's table itself.
            auto* view = new CWaterFallView(&views_.sideScanWaterfalls(), arrangement_, parent, environment_);
            // Done here because this kind bypasses registered(), which sizes the others.
            view->resize(0, 0);
            return view;
        }
        case PaneView::SideScanWaveform:
            return registered(views_, ViewKind::SideScanWaveform, new CWaveFormView(&waveforms_, arrangement_, parent, environment_));
        case PaneView::Reflection:
            // This view and the sub-bottom waveform view receive the same two member tables, each
            // with its own kind's first, so both must come from the same factory to share them.
            return registered(views_, ViewKind::Reflection,
                              new CReflectionView(&reflections_, &subBottomWaveforms_, parent));
        case PaneView::SubBottomWaterfall:
            return registered(views_, ViewKind::SubBottomWaterfall, new CSBWaterFallView(&subBottomWaterfalls_, parent, environment_));
        case PaneView::SubBottomWaveform:
            return registered(views_, ViewKind::SubBottomWaveform,
                              new CSBWaveFormView(&subBottomWaveforms_, &reflections_, parent));
    }
    // Reached only for a value outside the enumerators.
    return nullptr;
}

void StandardPaneViewFactory::attachScrollBar(QWidget* view, PaneView kind, QScrollBar* bar) {
    switch (kind) {
        case PaneView::SideScanWaterfall:
        case PaneView::SubBottomWaterfall:
            // The cast is unchecked: kind must be the one the view was created with, or the
            // behaviour is undefined.
            static_cast<WaterfallViewBase*>(view)->setScrollBar(bar);
            break;
        case PaneView::SubBottomWaveform: {
            auto* waveform = static_cast<CSBWaveFormView*>(view);
            // Passing the waveform as context makes Qt drop the connection when the view is
            // destroyed, so the captured pointer is not used after that.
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
