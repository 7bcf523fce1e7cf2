#pragma once
// The target views on the screen: each view's 8-bit planes wrapped in Indexed8 images with
// their colour tables and rendered once per change into a back buffer, which the main
// window's paint copies to its rectangle; with the measure line or area, the target mark and
// the active tool's underline drawn over them. The window forwards its mouse events and its
// timer tick here. User-interface thread only.

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRect>
#include <array>

#include "targets/views/TargetViews.h"

namespace qv::glimmark {

class TargetViewsUi {
public:
    explicit TargetViewsUi(TargetViewSource& source);

    TargetViews views;

    // The button face of the window's palette (the fill of a view area without samples).
    void setFaceColour(const QColor& colour);
    // Paints the views and what is drawn over them; renders the back buffers first when a
    // picture changed since the last paint.
    void paint(QPainter& painter);
    // The 4-pixel black line under the active measure tool's button.
    static void paintToolUnderline(QPainter& painter, const QRect& button);

    // Mouse events in client coordinates; each returns true when the window must repaint.
    bool rightButtonDown(int x, int y);
    bool rightButtonUp(int x, int y);
    bool leftButtonDown(int x, int y);
    bool rightDoubleClick(int x, int y);
    bool leftDoubleClick(int x, int y);
    // Returns the cursor for the point.
    Qt::CursorShape mouseMove(int x, int y, bool rightHeld);
    // Dispatches a mouse event of the window (press, release, double-click, move) to the
    // methods above, sets the window's cursor and schedules its repaint; returns whether the
    // event was one of those.
    bool mouseEvent(QWidget& window, const QMouseEvent& event);
    // The measurement's part of the window timer: true when it wrote new results or the
    // measure start moved (the window then refreshes its controls and repaints).
    bool timerTick();

    const QImage& mainBuffer() { render(); return mainBuffer_; }
    const QImage& bottomBuffer() { render(); return bottomBuffer_; }
    const QImage& recentBuffer(int k) { render(); return recentBuffers_[static_cast<size_t>(k)]; }
    QBrush backgroundPattern() const { return pattern_; }

private:
    void render();
    QImage renderView(const ViewRaster& raster, const std::array<Rgb, 256>& data, bool drawn, const QRect& rect);
    void paintMeasurement(QPainter& painter);
    void paintTargetMark(QPainter& painter);

    TargetViewSource& source_;
    QBrush pattern_;
    QColor face_;
    uint64_t rendered_ = ~uint64_t{0};
    QImage mainBuffer_;
    QImage bottomBuffer_;
    std::array<QImage, kMaxRecentViews> recentBuffers_;
    MeasurePoint lastStart_;
};

}  // namespace qv::glimmark
