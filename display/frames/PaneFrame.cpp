/*
 * Builds a tree of splitters filled with views and applies computed proportions to it. Derived
 * frames implement onSize, which the resize event calls with the window's state and the new size.
 * Splitters are found by role, and a role not yet built gives null, which the layout functions
 * skip. The outer splitter owns the inner ones as child widgets, so the tree is destroyed through
 * it.
 */
#include "display/frames/PaneFrame.h"

#include <QResizeEvent>
#include <QScrollBar>

#include "display/frames/PaneContainer.h"

namespace qv {

// The state is read from the top-level window, as an embedded frame has none of its own. Minimised
// is tested first because Qt can hold it together with maximised.
SizeType sizeTypeOf(const QWidget* window) {
    const Qt::WindowStates state = window->window()->windowState();
    if (state & Qt::WindowMinimized) return SizeType::Minimized;
    if (state & Qt::WindowMaximized) return SizeType::Maximized;
    return SizeType::Restored;
}

PaneFrame::PaneFrame(PaneViewFactory& factory, PaneLayoutState& panes, QWidget* parent)
    : QWidget(parent), factory_(factory), panes_(panes) {}

PaneContainer* PaneFrame::splitter(SplitterRole role) const {
    return splitters_[static_cast<size_t>(role)];
}

void PaneFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    onSize(sizeTypeOf(this), event->size().width(), event->size().height());
}

void PaneFrame::storeSize(int width, int height) {
    storedWidth_ = width;
    storedHeight_ = height;
}

PaneContainer* PaneFrame::makeSplitter(SplitterRole role, int rows, int columns,
                                       PaneContainer* parent, int row, int column) {
    auto* s = new PaneContainer(rows, columns, parent ? static_cast<QWidget*>(parent) : this);
    s->setObjectName(QStringLiteral("splitter%1").arg(static_cast<int>(role)));
    if (parent) parent->setPane(row, column, s);
    splitters_[static_cast<size_t>(role)] = s;
    return s;
}

// Shared bars must exist before this call, or the view gets none. When a splitter shares both
// kinds, the column's horizontal bar is the one attached.
bool PaneFrame::addView(PaneContainer* splitter, int row, int column, PaneView kind, int side) {
    QWidget* view = factory_.createView(kind, side, splitter);
    if (!view) return false;
    splitter->setPane(row, column, view);
    if (QScrollBar* bar = splitter->sharedScrollBar(Qt::Horizontal, column))
        factory_.attachScrollBar(view, kind, bar);
    else if (QScrollBar* vbar = splitter->sharedScrollBar(Qt::Vertical, row))
        factory_.attachScrollBar(view, kind, vbar);
    return true;
}

// Stops at the first view that cannot be made; those already placed stay in the set.
bool PaneFrame::addSideScanSet(PaneContainer* set) {
    return addView(set, 0, 0, PaneView::SideScanWaveform, 0) &&
           addView(set, 0, 1, PaneView::SideScanWaveform, 1) &&
           addView(set, 1, 0, PaneView::SideScanWaterfall, 0) &&
           addView(set, 1, 1, PaneView::SideScanWaterfall, 1);
}

bool PaneFrame::addSubBottomSet(PaneContainer* inner) {
    return addView(inner, 0, 0, PaneView::Reflection) &&
           addView(inner, 1, 0, PaneView::SubBottomWaterfall);
}

void PaneFrame::fitOuter(int width, int height) {
    if (PaneContainer* outer = splitter(SplitterRole::Outer)) outer->setGeometry(0, 0, width, height);
}

// All track settings go in before any splitter is recomputed, so each is laid out with its
// complete proportions. Setting a track without a minimum puts the default minimum back.
void PaneFrame::applyLayout(const PaneLayout& layout) {
    for (const TrackSetting& t : layout.settings) {
        PaneContainer* s = splitter(t.splitter);
        if (!s) continue;
        if (t.row) s->setRowInfo(t.index, t.ideal);
        else s->setColumnInfo(t.index, t.ideal);
    }
    for (SplitterRole role : layout.recompute) {
        if (PaneContainer* s = splitter(role)) s->recalcLayout();
    }
}

void PaneFrame::destroySplitters() {
    // The outer splitter holds the others and every view.
    delete splitter(SplitterRole::Outer);
    // Deleting the outer splitter also deleted its children, so the inner pointers would dangle if
    // kept.
    splitters_.fill(nullptr);
}

}  // namespace qv
