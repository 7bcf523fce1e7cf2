/*
 * Paints the target views and turns mouse events into calls on the views and their measurer.
 * Pictures are cached: a raster becomes an image again only when the generation has moved on,
 * while the measured line or the target mark is drawn afresh over the buffers at each paint. A
 * raster has a plane of sample values and an overlay plane, each coloured through its own table
 * and laid one on the other. Mouse moves only record a position; the timer tick evaluates it and
 * reports whether a repaint is due.
 */
#include "targets/views/TargetViewsUi.h"

#include <QPixmap>
#include <QWidget>
#include <cstring>

#include "targets/model/Target.h"

namespace qv::glimmark {

namespace {

const QColor kMarkRed(255, 0, 0);

// The background of a view without a picture: a small diagonal weave in two greys.
QPixmap backgroundPicture() {
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(QColor(176, 180, 186));
    // The diagonals share no pixel, since i equals 7 - i for no whole number, so neither colour
    // overwrites the other.
    for (int i = 0; i < 8; ++i) {
        tile.setPixelColor(i, i, QColor(140, 146, 156));
        tile.setPixelColor(7 - i, i, QColor(200, 204, 210));
    }
    return QPixmap::fromImage(tile);
}

// The overlay plane's colour table: the four overlay colours, the bottom mark's red, the
// button face, and see-through where a sample value shows.
QList<QRgb> overlayTable(const std::array<Rgb, 4>& overlay, QColor face) {
    QList<QRgb> table(256, qRgba(0, 0, 0, 0));
    for (size_t i = 0; i < overlay.size(); ++i) table[static_cast<qsizetype>(i)] = overlay[i];
    table[ViewRaster::kMark] = kMarkRed.rgb();
    table[ViewRaster::kFace] = face.rgb();
    return table;
}

QImage indexedCopy(const ViewRaster& r, bool overlayPlane) {
    QImage image(r.width(), r.height(), QImage::Format_Indexed8);
    for (int y = 0; y < r.height(); ++y) {
        // Copied row by row because QImage pads its scan lines to four bytes: a width of 101 takes
        // 104 bytes per line, and one block copy would skew the picture.
        std::memcpy(image.scanLine(y), overlayPlane ? r.overlayRow(y) : r.dataRow(y), static_cast<size_t>(r.width()));
    }
    return image;
}

QRect qrect(const ViewRect& r) {
    return QRect(r.left, r.top, r.width(), r.height());
}

}  // namespace

TargetViewsUi::TargetViewsUi(TargetViewSource& source)
    : views(source), source_(source), pattern_(backgroundPicture()), face_(240, 240, 240) {}

void TargetViewsUi::setFaceColour(const QColor& colour) {
    if (colour == face_) return;
    face_ = colour;
    // The face colour is baked into the buffers through the overlay table. This value, which the
    // generation counter does not reach in practice, makes the next paint render them again.
    rendered_ = ~uint64_t{0};
}

QImage TargetViewsUi::renderView(const ViewRaster& raster, const std::array<Rgb, 256>& data, bool drawn,
                                 const QRect& rect) {
    // A painter cannot work on an image without pixels. The null image returned instead draws
    // nothing in paint.
    if (rect.isEmpty()) return {};
    QImage out(rect.size(), QImage::Format_RGB32);
    QPainter p(&out);
    // The pattern lines up with the window, as a brush of the window's own would.
    p.setBrushOrigin(-rect.topLeft());
    p.fillRect(out.rect(), pattern_);
    if (drawn && !raster.empty()) {
        QImage values = indexedCopy(raster, false);
        values.setColorTable(QList<QRgb>(data.begin(), data.end()));
        QImage overlay = indexedCopy(raster, true);
        overlay.setColorTable(overlayTable(views.colourTables().overlay, face_));
        // The values go first: the overlay's see-through entries let them show, and its opaque
        // ones cover them.
        p.drawImage(0, 0, values);
        p.drawImage(0, 0, overlay);
    }
    return out;
}

void TargetViewsUi::render() {
    if (rendered_ == views.generation()) return;
    rendered_ = views.generation();
    const ViewLayout& l = views.layout();
    // The main and bottom views share these colours; the recent views bring their own copies.
    const auto& data = views.colourTables().data;
    mainBuffer_ = renderView(views.mainView().raster, data, views.mainDrawn(), qrect(l.mainView));
    bottomBuffer_ = renderView(views.bottomView().raster, data, views.bottomDrawn(), qrect(l.bottomView));
    for (int k = 0; k < kMaxRecentViews; ++k) {
        const size_t i = static_cast<size_t>(k);
        // A slot beyond the current count gets a null image, which also releases the buffer it had
        // in an earlier layout.
        recentBuffers_[i] = k < l.recentCount
                                ? renderView(views.recentView(k).raster, views.recentView(k).dataColours,
                                             views.recentDrawn(k), qrect(l.recentViews[i]))
                                : QImage();
    }
}

void TargetViewsUi::paint(QPainter& painter) {
    render();
    const ViewLayout& l = views.layout();
    painter.drawImage(l.mainView.left, l.mainView.top, mainBuffer_);
    painter.drawImage(l.bottomView.left, l.bottomView.top, bottomBuffer_);
    // Drawn after the main and bottom pictures but before the recent ones, so a line never covers
    // a recent view.
    paintMeasurement(painter);
    for (int k = 0; k < l.recentCount; ++k) {
        const ViewRect& r = l.recentViews[static_cast<size_t>(k)];
        painter.drawImage(r.left, r.top, recentBuffers_[static_cast<size_t>(k)]);
    }
}

void TargetViewsUi::paintToolUnderline(QPainter& painter, const QRect& button) {
    painter.save();
    painter.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::FlatCap));
    // QRect::bottom() is the last row inside the button, so the 1 reaches its real lower edge. A
    // button at y 10 and 30 high has its edge at 40; the line's centre is then 43 and the pen of 4
    // covers 41 to 45. The flat cap keeps the line to the button's width.
    const int y = button.bottom() + 1 + 3;
    painter.drawLine(button.left(), y, button.right() + 1, y);
    painter.restore();
}

void TargetViewsUi::paintMeasurement(QPainter& painter) {
    const TargetMeasurer& m = views.measurer;
    painter.save();
    painter.setPen(QPen(kMarkRed, 1));
    if (m.measureStart.isSet()) {
        // During a drag the line follows the mouse. Once a later move has cleared the current
        // point, the last evaluated one keeps the finished line on screen.
        const MeasurePoint end = m.measureCurrent.isSet() ? m.measureCurrent : m.measureLast;
        // Right after a press there is no end yet: nothing to draw.
        if (end.isSet()) {
            const QPoint a(m.measureStart.x, m.measureStart.y);
            const QPoint b(end.x, end.y);
            if (m.measureTool == ToolArea) {
                painter.setBrush(QBrush(kMarkRed, Qt::BDiagPattern));
                // A drag up or to the left gives a rectangle of negative size, which normalized()
                // turns round.
                painter.drawRect(QRect(a, b).normalized());
            } else {
                painter.drawLine(a, b);
            }
        }
    }
    // The mark gives way as soon as a measurement has an end, so the two are not drawn over each
    // other.
    if (!m.measureCurrent.isSet() && !m.measureLast.isSet() && source_.shownTarget()) paintTargetMark(painter);
    painter.restore();
}

void TargetViewsUi::paintTargetMark(QPainter& painter) {
    const target* t = source_.shownTarget();
    if (!views.mainDrawn() || !t) return;
    const ViewRect& v = views.layout().mainView;
    const int c = views.mainView().markColumn;
    const bool subBottom = t->record.isSubBottom();
    // Along the view's long axis c runs across columns (side-scan) or rows (sub-bottom).
    const int along = subBottom ? v.height() : v.width();
    const int across = subBottom ? v.width() : v.height();
    // In a side-scan view at (10, 20), 400 wide and 300 high, a mark column of 150 puts the centre
    // at (160, 170).
    const QPoint p = subBottom ? QPoint(v.left + v.width() / 2, v.top + c) : QPoint(v.left + c, v.top + v.height() / 2);
    auto arm = [&](int dx, int dy) {  // two parallel lines, one pixel either side
        for (const int side : {-1, 1}) {
            // The offset is at right angles to the arm. Each arm runs from 6 to 21 pixels from the
            // centre, which leaves the target point itself uncovered.
            const QPoint off = dx == 0 ? QPoint(side, 0) : QPoint(0, side);
            painter.drawLine(p + off + QPoint(dx * 6, dy * 6), p + off + QPoint(dx * 21, dy * 21));
        }
    };
    // Arms across c need c a few pixels inside; arms along c need room for their length.
    const bool acrossArms = 4 < c && c < along - 4 && across > 50;
    // With c at 20 in a view 400 wide the arms across are drawn, but those along are not: one of
    // them would end at 20 - 21 = -1, outside the view.
    const bool alongArms = 25 < c && c < along - 25 && across > 4;
    if (acrossArms) {
        if (subBottom) { arm(1, 0); arm(-1, 0); } else { arm(0, 1); arm(0, -1); }
    }
    if (alongArms) {
        if (subBottom) { arm(0, 1); arm(0, -1); } else { arm(1, 0); arm(-1, 0); }
    }
}

bool TargetViewsUi::rightButtonDown(int x, int y) {
    views.measurer.rightButtonDown(source_.shownTarget(), views.mainPlace(), x, y);
    // A press clears the end of the earlier line, so the view is repainted to remove it.
    return true;
}

bool TargetViewsUi::rightButtonUp(int x, int y) {
    views.measurer.rightButtonUp(source_.shownTarget(), views.mainPlace(), x, y);
    // The release only stores the end ping and sample in the target, which changes nothing on
    // screen.
    return false;
}

bool TargetViewsUi::leftButtonDown(int x, int y) {
    const bool had = views.measurer.measureStart.isSet();
    views.measurer.leftButtonDown(source_.shownTarget(), views.layout().mainView, x, y);
    // Repaints only when the click really dropped a start point.
    return had != views.measurer.measureStart.isSet();
}

bool TargetViewsUi::rightDoubleClick(int x, int y) {
    return views.moveTargetPoint(x, y);
}

bool TargetViewsUi::leftDoubleClick(int x, int y) {
    return views.confirmBottom(x, y);
}

Qt::CursorShape TargetViewsUi::mouseMove(int x, int y, bool rightHeld) {
    const MeasureCursor c = views.measurer.mouseMove(source_.shownTarget(), views.layout().mainView,
                                                     views.layout().bottomView, rightHeld, x, y);
    return c == MeasureCursor::Cross ? Qt::CrossCursor : Qt::ArrowCursor;
}

// The position must already be in client coordinates. The result says whether the event type is
// one handled here, not whether anything changed.
bool TargetViewsUi::mouseEvent(QWidget& window, const QMouseEvent& e) {
    const QPoint at = e.position().toPoint();
    bool repaint = false;
    switch (e.type()) {
        case QEvent::MouseButtonPress:
            if (e.button() == Qt::RightButton) repaint = rightButtonDown(at.x(), at.y());
            if (e.button() == Qt::LeftButton) repaint = leftButtonDown(at.x(), at.y());
            break;
        case QEvent::MouseButtonRelease:
            if (e.button() == Qt::RightButton) repaint = rightButtonUp(at.x(), at.y());
            break;
        case QEvent::MouseButtonDblClick:
            // Qt sends an ordinary press before the double click, and that press has set a
            // measurement start. A successful move rebuilds the main view, which clears it again.
            if (e.button() == Qt::RightButton) repaint = rightDoubleClick(at.x(), at.y());
            if (e.button() == Qt::LeftButton) repaint = leftDoubleClick(at.x(), at.y());
            break;
        case QEvent::MouseMove:
            // For a move, button() names no button, so the held state is taken from buttons().
            window.setCursor(mouseMove(at.x(), at.y(), e.buttons() & Qt::RightButton));
            break;
        default:
            return false;
    }
    if (repaint) window.update();
    return true;
}

bool TargetViewsUi::timerTick() {
    bool changed = views.measurer.evaluateMeasurement(source_.shownTarget(), views.mainPlace());
    // Catches a start point set or cleared without an evaluation, such as a reset by a new
    // picture, so that the old line is wiped at the next tick.
    if (!(views.measurer.measureStart == lastStart_)) {
        lastStart_ = views.measurer.measureStart;
        changed = true;
    }
    return changed;
}

}  // namespace qv::glimmark
