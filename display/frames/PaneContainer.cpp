/*
 * Places child widgets in the cells of a PaneGrid and moves them when the widget is resized or a
 * bar is dragged. The grid does the arithmetic; recalcLayout turns its sizes into geometry and
 * visibility for the panes and the shared scroll bars. Setting a pane or a track only records it,
 * so a recalcLayout has to follow before it shows. A drag lives in dragging_ from press to
 * release, and each step feeds the mouse position to the grid and lays out again.
 */
#include "display/frames/PaneContainer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace qv {

PaneContainer::PaneContainer(int rows, int columns, QWidget* parent)
    : QWidget(parent), grid_(rows, columns) {
    // Sized from the grid, not from the arguments, because the grid raises a count below 1 to 1.
    panes_.assign(static_cast<size_t>(grid_.rows() * grid_.columns()), nullptr);
    // Without tracking, Qt reports moves only while a button is down, and the cursor would not
    // change over a bar.
    setMouseTracking(true);
}

// Cells are stored row by row: in a 2 x 2 grid, row 1, column 0 is index 2. A null pane empties
// the cell without deleting the widget that was in it.
void PaneContainer::setPane(int row, int column, QWidget* pane) {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return;
    if (pane) pane->setParent(this);
    panes_[static_cast<size_t>(row * columns() + column)] = pane;
}

QWidget* PaneContainer::pane(int row, int column) const {
    if (row < 0 || row >= rows() || column < 0 || column >= columns()) return nullptr;
    return panes_[static_cast<size_t>(row * columns() + column)];
}

void PaneContainer::setRowInfo(int row, int ideal, int minimum) {
    grid_.setRowInfo(row, ideal, minimum);
}

void PaneContainer::setColumnInfo(int column, int ideal, int minimum) {
    grid_.setColumnInfo(column, ideal, minimum);
}

// Each call deletes the bars of both orientations first, so pointers taken earlier from
// sharedScrollBar are no longer valid.
void PaneContainer::setSharedScrollBars(Qt::Orientations orientations) {
    auto make = [this](std::vector<QScrollBar*>& bars, Qt::Orientation o, int count) {
        for (QScrollBar* bar : bars) delete bar;
        bars.clear();
        for (int i = 0; i < count; ++i) bars.push_back(new QScrollBar(o, this));
    };
    make(horizontalBars_, Qt::Horizontal, orientations & Qt::Horizontal ? columns() : 0);
    make(verticalBars_, Qt::Vertical, orientations & Qt::Vertical ? rows() : 0);
    recalcLayout();
}

QScrollBar* PaneContainer::sharedScrollBar(Qt::Orientation orientation, int index) const {
    const std::vector<QScrollBar*>& bars =
        orientation == Qt::Horizontal ? horizontalBars_ : verticalBars_;
    if (index < 0 || static_cast<size_t>(index) >= bars.size()) return nullptr;
    return bars[static_cast<size_t>(index)];
}

int PaneContainer::scrollBarExtent() const {
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

void PaneContainer::recalcLayout() {
    const int extent = scrollBarExtent();
    const int barH = horizontalBars_.empty() ? 0 : extent;
    const int barV = verticalBars_.empty() ? 0 : extent;
    // With an extent of 16 and both sets of bars, a 500 x 300 widget leaves 484 x 284 for the
    // grid.
    grid_.recalc(width() - barV, height() - barH);
    for (int r = 0; r < rows(); ++r) {
        for (int c = 0; c < columns(); ++c) {
            QWidget* p = pane(r, c);
            if (!p) continue;
            const PaneRect cell = grid_.cell(r, c);
            if (cell.visible()) {
                // A nested container whose size changes here lays out its own panes through its
                // resizeEvent.
                p->setGeometry(cell.x, cell.y, cell.width, cell.height);
                p->show();
            } else {
                p->hide();
            }
        }
    }
    for (int c = 0; c < static_cast<int>(horizontalBars_.size()); ++c) {
        QScrollBar* bar = horizontalBars_[static_cast<size_t>(c)];
        const int w = grid_.columnSize(c);
        bar->setGeometry(grid_.columnStart(c), height() - barH, w, barH);
        // A bar goes away with its column, and also when the widget is no higher than the bar
        // itself.
        bar->setVisible(w > 0 && height() > barH);
    }
    for (int r = 0; r < static_cast<int>(verticalBars_.size()); ++r) {
        QScrollBar* bar = verticalBars_[static_cast<size_t>(r)];
        const int h = grid_.rowSize(r);
        bar->setGeometry(width() - barV, grid_.rowStart(r), barV, h);
        bar->setVisible(h > 0 && width() > barV);
    }
    // A drag moves the gaps without resizing this widget, so the repaint is asked for explicitly.
    update();
}

void PaneContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    recalcLayout();
}

void PaneContainer::paintEvent(QPaintEvent*) {
    // The bars are whatever the panes leave uncovered.
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
}

// A left press on a bar starts the drag. For a row that starts at 0 and is 100 high, a press at y
// 104 stores an offset of 4.
void PaneContainer::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) dragging_ = grid_.barAt(at.x(), at.y());
    if (!dragging_) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Where in the bar it was taken: the bar keeps that point under the mouse.
    dragOffset_ = dragging_->betweenRows
                      ? at.y() - grid_.rowStart(dragging_->track) - grid_.rowSize(dragging_->track)
                      : at.x() - grid_.columnStart(dragging_->track) - grid_.columnSize(dragging_->track);
}

void PaneContainer::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (dragging_) {
        // Taking the offset off gives the wanted end of the pane: with offset 4, a move to y 154
        // passes 150.
        grid_.dragBar(*dragging_, (dragging_->betweenRows ? at.y() : at.x()) - dragOffset_);
        recalcLayout();
        return;
    }
    const std::optional<PaneGrid::Bar> bar = grid_.barAt(at.x(), at.y());
    if (!bar) unsetCursor();
    else setCursor(bar->betweenRows ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void PaneContainer::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // The release position counts too, since it may differ from the last move. The drag is cleared
    // only after its bar and offset have been used.
    grid_.dragBar(*dragging_, (dragging_->betweenRows ? at.y() : at.x()) - dragOffset_);
    dragging_.reset();
    recalcLayout();
}

}  // namespace qv
