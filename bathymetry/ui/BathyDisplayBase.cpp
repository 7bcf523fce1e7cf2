/*
 * Draws the shared parts of a bathymetry display into the back buffer image_ and shows it through
 * a canvas widget, which passes its size and input events back to the display. A resize records
 * the new rectangle and raises repaint_, but the buffer keeps its old size until resetImage runs.
 * The grid helpers share one geometry and one set of label boxes, and whichever label is drawn
 * first keeps its place. Nothing drawn into the buffer is requested for the screen until blit is
 * called.
 */
#include "bathymetry/ui/BathyDisplayBase.h"

#include <QFocusEvent>
#include <QFont>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>
#include <cstdio>

#include "display/store/BathyDisplaySettings.h"

namespace qv {

// The client area: shows the back buffer, reports its size and the mouse.
class BathyDisplayCanvas final : public QWidget {
public:
    explicit BathyDisplayCanvas(BathyDisplayBase& display) : QWidget(&display), display_(display) {
        setMouseTracking(true);
        setFocusPolicy(Qt::ClickFocus);
        // Qt no longer erases the background with this set, so paintEvent must cover the whole
        // rectangle itself; it fills first because the buffer may be missing or smaller than the
        // widget.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(BathyDisplayBase::kButtonFace));
        if (!display_.image_.isNull()) p.drawImage(0, 0, display_.image_);
    }
    void resizeEvent(QResizeEvent*) override { display_.canvasResized(size()); }
    void mousePressEvent(QMouseEvent* e) override { display_.canvasMouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { display_.canvasMouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { display_.canvasMouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { display_.canvasMouse(e); }
    // Loss of focus takes the same route as the mouse, so an override of canvasMouse must look at
    // the event type before casting.
    void focusOutEvent(QFocusEvent* e) override { display_.canvasMouse(e); }

private:
    BathyDisplayBase& display_;
};

BathyDisplayBase::BathyDisplayBase(const BathyDisplayServices& services, const char* caption, QWidget* parent)
    : ui::ChildWindow(parent), services_(services) {
    setWindowTitle(caption);
    setModal(false);
    // A display is closed by its close box (as by "Done").
    setCloseBox(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    canvas_ = new BathyDisplayCanvas(*this);
    layout->addWidget(canvas_);
    // Qt holds back the resize events of a hidden widget until it is shown. By then the derived
    // object is complete, which canvasResized needs because it calls the pure virtual areaOf and
    // scalesOf.
    resize(400, 300);
}

BathyDisplayBase::~BathyDisplayBase() {
    // The client area reports to this object: it goes while this object still is one.
    delete canvas_;
}

QMenuBar* BathyDisplayBase::menu() {
    if (!menuBar_) {
        menuBar_ = new QMenuBar(this);
        // As the layout's menu bar it takes its height from the canvas, so clientSize never
        // includes the menu.
        layout()->setMenuBar(menuBar_);
    }
    return menuBar_;
}

QSize BathyDisplayBase::clientSize() const { return canvas_->size(); }
QWidget* BathyDisplayBase::canvas() const { return canvas_; }

void BathyDisplayBase::canvasResized(QSize size) {
    services_.settings.changeBathyDisplay([&](BathyDisplaySettings& d) {
        areaOf(d) = DisplayArea{0, 0, size.width(), size.height()};
        scalesOf(d) = DisplayScales{0.1f, 0.1f};
    });
    // Raised before the hook runs, so resized() already finds the flag set.
    repaint_ = true;
    resized();
}

PointListPtr BathyDisplayBase::takeNewest() const {
    DisplayDataQueues::PointQueue* q = queue();
    PointListPtr newest;
    while (queueCount(q) > 0) newest = q->pop(0);  // the older ones go with the pointer
    return newest;
}

bool BathyDisplayBase::eraseWhenResized() {
    if (!repaint_) return false;
    repaint_ = false;
    resetImage(kButtonFace);
    blit();
    return true;
}

// The buffer is reallocated only when the size changed. The label boxes go with the old picture;
// if kept, they would suppress labels of the new one.
void BathyDisplayBase::resetImage(QRgb fill) {
    const QSize size = clientSize();
    if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(fill);
    labels_.clear();
}

void BathyDisplayBase::drawNoData() {
    resetImage(kBlack);
    QPainter p(&image_);
    useLabelFont(p, 10);
    p.setPen(QColor(kText));
    p.drawText(20, image_.height() / 2, kNoData);
    p.end();
    blit();
}

void BathyDisplayBase::useLabelFont(QPainter& p, int pixels) {
    QFont f("Segoe UI");
    f.setPixelSize(pixels);
    p.setFont(f);
}

void BathyDisplayBase::fillStrip(QPainter& p) const {
    p.fillRect(0, image_.height() - kStripHeight, image_.width(), kStripHeight, QColor(kButtonFace));
}

// update() only queues a paint event, so several calls before the event loop runs end in one
// repaint.
void BathyDisplayBase::blit() { canvas_->update(); }

void BathyDisplayBase::drawZeroAxes(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const {
    p.setPen(QPen(QColor(kAxis), 1, Qt::DotLine));
    p.drawLine(g.axisX, 0, g.axisX, plotHeight);
    p.drawLine(0, g.axisY, image_.width(), g.axisY);
}

void BathyDisplayBase::drawAcrossGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight, char unit) const {
    p.setPen(QPen(QColor(kText), 1, Qt::DotLine));
    useLabelFont(p, 8);
    const int width = image_.width();
    const int across = plotHeight - kPlotMargin;
    // A tenth of the height, limited to 20: 150 rows give 15, 300 give 20, and 20 or fewer give 0.
    const int tick = across > 200 ? 20 : across > 20 ? across / 10 : 0;
    // Written as a negated comparison so that a NaN scale is turned away along with zero and
    // negative ones, before the divisions below.
    if (!(g.scaleX > 0) || width <= 50) return;
    const double s = g.scaleX;
    const int n = static_cast<int>((g.plot.width() - 20) / (s * 20));
    // n is how many tens fit in half the plot, k how many tens lie between ticks, chosen to keep
    // them about 36 pixels apart. With a plot width of 420 and s = 1, n is 20 and k is 4, so ticks
    // fall at 200, 160, 120, 80 and 40.
    const int k = static_cast<int>(3.6 / s + 1);
    char text[32];
    for (int v = 10 * n; v > 0 && k > 0; v -= 10 * k) {
        const int right = g.axisX + static_cast<int>(v * s), left = g.axisX - static_cast<int>(v * s);
        if (right < 0 || right >= width) continue;
        p.drawLine(right, 0, right, tick);
        p.drawLine(left, 0, left, tick);
        // Both values of a step or neither: near the axis "-10" and "10" would meet.
        const int baseline = 1 + p.fontMetrics().ascent();
        std::snprintf(text, sizeof text, "%3d %c", v, unit);
        const QString rightText = text;
        std::snprintf(text, sizeof text, "%4d %c", -v, unit);
        labels_.drawAll(p, {{QPoint(right - 32, baseline), rightText}, {QPoint(left + 1, baseline), QString(text)}});
    }
}

void BathyDisplayBase::drawLabel(QPainter& p, int x, int baseline, const char* text) const {
    labels_.draw(p, x, baseline, QString::fromLatin1(text));
}

int BathyDisplayBase::depthTick(const BathyPlotGeometry& g) {
    const int plotWidth = g.plot.width();
    return plotWidth > 200 ? 20 : plotWidth >= 51 ? plotWidth / 10 : 0;
}

// Calls label once for each tick drawn, from the outermost value towards the axis. The value is
// positive on both sides, so the callback supplies the sign; pen and font are already set for it.
void BathyDisplayBase::forDepthRows(QPainter& p, const BathyPlotGeometry& g, bool above,
                                    const std::function<void(int row, int value)>& label) const {
    const int height = image_.height();
    if (!(g.scaleY > 0) || height <= 70) return;
    p.setPen(QPen(QColor(kText), 1, Qt::DotLine));
    useLabelFont(p, 8);
    const double t = g.scaleY;
    // Keeps rows about 17 pixels apart or more: t = 0.5 gives k = 4, a step of 40 units or 20
    // pixels. With the axis at row 120, the ticks above it start at value 200 on row 20.
    const int k = static_cast<int>(1.7 / t + 1);
    const double span = above ? g.axisY - 20 : g.plot.bottom - g.axisY - g.plot.top - 40;
    const int n = static_cast<int>(span / (t * 10));
    for (int v = 10 * n; v > 0 && k > 0; v -= 10 * k) {
        const int row = g.axisY + (above ? -1 : 1) * static_cast<int>(v * t);
        if (row >= height - kPlotMargin) continue;
        p.drawLine(0, row, depthTick(g), row);
        label(row, v);
    }
}

void BathyDisplayBase::drawAxesAndGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const {
    drawZeroAxes(p, g, plotHeight);
    drawMetreGrid(p, g, plotHeight);
}

void BathyDisplayBase::drawMetreGrid(QPainter& p, const BathyPlotGeometry& g, int plotHeight) const {
    // The across-track labels go first, so a depth label that would meet one of them is the one
    // left out.
    drawAcrossGrid(p, g, plotHeight, 'M');
    char text[32];
    forDepthRows(p, g, true, [&](int row, int v) {
        std::snprintf(text, sizeof text, "%4d M", -v);
        // The text hangs below its tick here and stands above it in the lower half, so both lie on
        // the axis side of their tick.
        drawLabel(p, 0, row + 2 + p.fontMetrics().ascent(), text);
    });
    forDepthRows(p, g, false, [&](int row, int v) {
        std::snprintf(text, sizeof text, "%3d M", v);
        drawLabel(p, 2, row - 14 + p.fontMetrics().ascent(), text);
    });
}

}  // namespace qv
