#pragma once
// A static grid of panes: each pane is a child widget laid out by PaneGrid (ideal sizes with a
// minimum, panes below the minimum hidden, the last row and column taking the rest, bars of
// 10 pixels between rows and 11 between columns). The operator drags a bar with the mouse;
// the pane before it takes the new size as its ideal (and goes away below its minimum).
// Optionally the panes of each column share one horizontal scroll bar under the grid, and
// those of each row one vertical scroll bar at its right.
// Panes may themselves be containers. User-interface thread only.

#include <QWidget>
#include <optional>
#include <vector>

#include "display/frames/PaneGrid.h"

class QScrollBar;

namespace qv {

class PaneContainer : public QWidget {
    Q_OBJECT

public:
    PaneContainer(int rows, int columns, QWidget* parent = nullptr);

    int rows() const { return grid_.rows(); }
    int columns() const { return grid_.columns(); }
    // Puts a widget into a pane (it becomes a child of the container).
    void setPane(int row, int column, QWidget* pane);
    QWidget* pane(int row, int column) const;

    void setRowInfo(int row, int ideal, int minimum = kPaneMinimum);
    void setColumnInfo(int column, int ideal, int minimum = kPaneMinimum);
    // Lays the panes out again for the current size.
    void recalcLayout();
    const PaneGrid& grid() const { return grid_; }

    // Shared scroll bars: one per column along the bottom (horizontal) and one per row along
    // the right edge (vertical). Call before the panes get their bars.
    void setSharedScrollBars(Qt::Orientations orientations);
    QScrollBar* sharedScrollBar(Qt::Orientation orientation, int index) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int scrollBarExtent() const;

    PaneGrid grid_;
    std::vector<QWidget*> panes_;
    std::vector<QScrollBar*> horizontalBars_;
    std::vector<QScrollBar*> verticalBars_;
    std::optional<PaneGrid::Bar> dragging_;
    int dragOffset_ = 0;
};

}  // namespace qv
