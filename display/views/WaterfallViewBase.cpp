#include "display/views/WaterfallViewBase.h"

#include <QAbstractSlider>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "display/views/DisplayState.h"
#include "platform/Clock.h"
#include "platform/NativePath.h"

namespace qv {

namespace {

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

// The waterfall scroll code of a Qt scroll-bar action; Other for actions that move nothing.
ScrollCode scrollCodeOf(int action) {
    static constexpr std::pair<int, ScrollCode> kCodes[] = {
        {QAbstractSlider::SliderSingleStepSub, ScrollCode::LineUp},
        {QAbstractSlider::SliderSingleStepAdd, ScrollCode::LineDown},
        {QAbstractSlider::SliderPageStepSub, ScrollCode::PageUp},
        {QAbstractSlider::SliderPageStepAdd, ScrollCode::PageDown},
        {QAbstractSlider::SliderMove, ScrollCode::ThumbTrack},
    };
    for (const auto& [qt, code] : kCodes) {
        if (qt == action) return code;
    }
    return ScrollCode::Other;
}

// The engine's canvas over a 32-bit back buffer; empty without one.
WaterfallCanvas canvasOver(QImage& image) {
    WaterfallCanvas canvas;
    if (!image.isNull()) {
        canvas.bits = reinterpret_cast<uint32_t*>(image.bits());
        canvas.width = image.width();
        canvas.height = image.height();
        canvas.stride = image.bytesPerLine() / static_cast<qsizetype>(sizeof(uint32_t));
    }
    return canvas;
}

// The engine's canvas may keep part of the image as a ring (WaterfallCanvas): the rows under
// the band, stored in two runs from ringTop + origin to the bottom and then from ringTop on;
// or the columns left of the scale strip, stored in two runs from origin to ringColumns and
// then from 0 on. The part that stays and the two runs: where each is shown and where it is
// stored.
struct StoredRun {
    QPoint shown;
    QRect stored;
};
std::array<StoredRun, 3> storedRuns(const WaterfallCanvas& c, int width, int height) {
    if (c.ring == WaterfallCanvas::Ring::Columns) {
        const int n = c.ringColumns;
        return {{{QPoint(0, 0), QRect(c.origin, 0, n - c.origin, height)},
                 {QPoint(n - c.origin, 0), QRect(0, 0, c.origin, height)},
                 {QPoint(n, 0), QRect(n, 0, width - n, height)}}};
    }
    const int top = c.ringTop, n = c.ringRows();
    return {{{QPoint(0, 0), QRect(0, 0, width, top)},
             {QPoint(0, top), QRect(0, top + c.origin, width, n - c.origin)},
             {QPoint(0, top + n - c.origin), QRect(0, top, width, c.origin)}}};
}

}  // namespace

WaterfallViewBase::WaterfallViewBase(QWidget* parent, Look look, ViewEnvironment environment)
    : BufferedView(parent, look.emptyColour),
      look_(look),
      targetServices_(std::move(environment.targetExport)) {
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

WaterfallViewBase::~WaterfallViewBase() {
    // The document outlives its views; the status line must not ask a gone view.
    if (state_) state_->forgetView(this);
}

void WaterfallViewBase::connectEngine(const WaterfallPalette& basePalette) {
    engine().setTextSink([this](std::string_view text, int x, int y) { drawText(text, x, y); });
    basePalette_ = basePalette;
    loadPalette();
}

// A painter's work in shown coordinates goes through each stored run once, shifted to where
// the run is stored and clipped to it.
void WaterfallViewBase::paintShown(const std::function<void(QPainter&)>& paint) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    const WaterfallCanvas& c = engine().canvas();
    if (c.origin == 0) {
        paint(p);
        return;
    }
    for (const StoredRun& run : storedRuns(c, image_.width(), image_.height())) {
        if (run.stored.isEmpty()) continue;
        p.save();
        p.setClipRect(run.stored);
        p.translate(run.stored.topLeft() - run.shown);
        paint(p);
        p.restore();
    }
}

void WaterfallViewBase::paintEvent(QPaintEvent* event) {
    const WaterfallCanvas& c = engine().canvas();
    if (image_.isNull() || c.origin == 0 ||
        c.bits != reinterpret_cast<const uint32_t*>(image_.constBits())) {
        BufferedView::paintEvent(event);
        return;
    }
    // The ring's two runs blitted back in the order shown.
    QPainter p(this);
    for (const StoredRun& run : storedRuns(c, image_.width(), image_.height()))
        p.drawImage(run.shown, image_, run.stored);
}

// Side-scan texts stand black on a white box; sub-bottom texts white on the image.
void WaterfallViewBase::drawText(std::string_view text, int x, int y) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    paintShown([&](QPainter& p) {
        useLabelFont(p);
        if (look_.sideScan) {
            const QRect box = p.fontMetrics().boundingRect(s).translated(
                x, y - p.fontMetrics().boundingRect(s).top());
            p.fillRect(box.adjusted(0, 0, 1, 0), Qt::white);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
        } else {
            p.setPen(Qt::white);
            p.drawText(x, y + p.fontMetrics().ascent(), s);
        }
    });
}

void WaterfallViewBase::setPalette(const std::string& paletteFile) {
    if (paletteFile.empty() || paletteFile == paletteFile_) return;
    paletteFile_ = paletteFile;
    loadPalette();
    if (!image_.isNull()) rebuild();
}

void WaterfallViewBase::loadPalette() {
    WaterfallPalette palette = basePalette_;
    // An unset palette is stored as a blank name. A whole path ("C:\...": the survey/team
    // edition's palette in the active survey's folder) is read where it names; a bare name from
    // the palettes folder.
    if (!blank(paletteFile_)) {
        const bool wholePath = paletteFile_.size() >= 3 && std::isalpha(static_cast<unsigned char>(paletteFile_[0])) &&
                               paletteFile_[1] == ':' && paletteFile_[2] == '\\';
        palette.applyFile(platform::toNativePath(wholePath ? paletteFile_ : ".\\palettes\\" + paletteFile_));
    }
    engine().setPalette(palette);
}

void WaterfallViewBase::ensureImage() {
    if (imageFits()) return;
    remakeImage(look_.imageExitCode);
    engine().setCanvas(canvasOver(image_));
}

void WaterfallViewBase::rebuild() {
    ++rebuilds_;
    ensureImage();
    engine().fillBackground();
    drawAnnotation();
    engine().redraw();
    dirty_ = true;
}

void WaterfallViewBase::fitToWindow() {
    ensureImage();
    interaction().fitToWindow();
}

void WaterfallViewBase::applySettings(DisplayState& state) {
    state_ = &state;
    interaction().setDocumentKnown(true);
    ensureImage();
    if (refreshAnnotationColours()) annotationDirty_ = true;
    bool annotationNow = false;
    if (interaction().syncSettings(state, annotationNow)) redrawPending_ = true;
    if (annotationNow) annotationDirty_ = true;
    if (redrawPending_ && platform::clock().monotonicMs() - state.lastChangeTime > kQuietMs) {
        redrawPending_ = false;
        rebuild();
        annotationDirty_ = false;
    }
    if (annotationDirty_) {
        annotationDirty_ = false;
        drawAnnotation();
    }
}

void WaterfallViewBase::drawAnnotation() {
    ensureImage();
    if (image_.isNull()) return;
    paintShown([this](QPainter& p) { paintAnnotation(p); });
    updateScrollBar();
    dirty_ = true;
}

void WaterfallViewBase::sendTarget(int x, int y) {
    ensureImage();
    exportTarget(x, y, targetServices_);
}

void WaterfallViewBase::sendWholeViewTarget(int x, int y) {
    ensureImage();
    exportWholeView(x, y, targetServices_);
}

void WaterfallViewBase::drawTrace(const DisplayMessage& trace, const DisplayState& state) {
    const int64_t takenBefore = engine().tracesTaken();
    const WaterfallEngineBase::TraceResult r = engine().addTrace(trace, state);
    const bool onScreen = isVisible() && width() > 0 && height() > 0 && !window()->isMinimized();
    if (!onScreen) offScreenLines_ += engine().tracesTaken() - takenBefore;
    if (r.refit) {
        interaction().refitted();
        updateScrollBar();
    }
    if (r.annotation) drawAnnotation();
    if (r.drawn) dirty_ = true;
}

void WaterfallViewBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reportPaneSize();
    ensureImage();
    interaction().fitToWindow();
    rebuild();
}

void WaterfallViewBase::setScrollBar(QScrollBar* bar) {
    if (scrollBar_) disconnect(scrollBar_, nullptr, this, nullptr);
    scrollBar_ = bar;
    if (bar)
        connect(bar, &QScrollBar::actionTriggered, this, [this](int action) { onScrollAction(action); });
    updateScrollBar();
}

// Range, page and position from the interaction's geometry; the bar is disabled rather than
// hidden when there is nothing to scroll.
void WaterfallViewBase::updateScrollBar() {
    if (!scrollBar_) return;
    const ScrollBarGeometry g = interaction().scrollBar();
    const int top = std::max(g.maximum - g.page + 1, 0);
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setRange(0, top);
    scrollBar_->setPageStep(g.page);
    scrollBar_->setValue(g.position);
    scrollBar_->setEnabled(top > 0);
}

// A scroll-bar action moved the slider: the view scrolls and the slider is put where the
// interaction says.
void WaterfallViewBase::onScrollAction(int action) {
    if (!scrollBar_) return;
    const ScrollCode code = scrollCodeOf(action);
    if (code == ScrollCode::Other) return;
    const int position = interaction().scroll(code, scrollBar_->sliderPosition());
    const QSignalBlocker block(scrollBar_);
    scrollBar_->setSliderPosition(position);
}

void WaterfallViewBase::updateCursorReadout() {
    if (state_) interaction().updateCursorReadout(*state_);
}

void WaterfallViewBase::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && !surveyClicks()) interaction().startDrag(pos.x(), pos.y());
    QWidget::mousePressEvent(event);
}

void WaterfallViewBase::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool survey = surveyClicks();
    if (event->button() == Qt::LeftButton) {
        if (survey) {
            sendWholeViewTarget(pos.x(), pos.y());
        } else {
            interaction().dragZoom(pos.x(), pos.y());
        }
    } else if (event->button() == Qt::RightButton && !survey) {
        sendTarget(pos.x(), pos.y());
    }
    QWidget::mouseReleaseEvent(event);
}

void WaterfallViewBase::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not passed on: the base handling would take the second click as a new drag start.
    if (event->button() == Qt::LeftButton && !surveyClicks()) fitToWindow();
    event->accept();
}

void WaterfallViewBase::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    interaction().mouseAt(pos.x(), pos.y());
    if (state_) {
        interaction().updateCursorReadout(*state_);
        state_->setViewUnderCursor(this, look_.sideScan);
    }
    QWidget::mouseMoveEvent(event);
}

// The mouse left the view: the readout turns to "nothing under the cursor" (a position no row
// or column lies at), so the status line's cursor item empties instead of keeping the last ping.
void WaterfallViewBase::leaveEvent(QEvent* event) {
    interaction().mouseAt(-1, -1);
    if (state_) interaction().updateCursorReadout(*state_);
    QWidget::leaveEvent(event);
}

}  // namespace qv
