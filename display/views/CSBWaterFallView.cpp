#include "display/views/CSBWaterFallView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/app/COkarn2App.h"
#include "display/targetexport/SubBottomTargetExport.h"
#include "display/views/ImageCanvas.h"
#include "display/views/ScrollAction.h"
#include "display/views/SubBottomSlots.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"

namespace qv {

namespace {

constexpr int64_t kQuietMs = 500;  // settings changes settle this long before a full redraw
constexpr int kTickLength = 5;

}  // namespace

CSBWaterFallView::CSBWaterFallView(SubBottomSlots* viewTable, QWidget* parent, ViewEnvironment environment)
    : BufferedView(parent, WaterfallPalette::kBackground), viewTable_(viewTable) {
    targetServices_ = std::move(environment.targetExport);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    if (viewTable_) slot_ = viewTable_->claim(this);
    const int systemType = environment.systemType;
    engine_.state().systemType = systemType;
    engine_.state().surveyEdition = systemTypeTraits(systemType).surveyEdition;
    engine_.setTextSink([this](std::string_view text, int x, int y) { drawText(text, x, y); });
    loadPalette();
}

CSBWaterFallView::~CSBWaterFallView() {
    if (viewTable_) viewTable_->release(this);
}

void CSBWaterFallView::setPalette(const std::string& paletteFile) {
    if (paletteFile.empty() || paletteFile == paletteFile_) return;
    paletteFile_ = paletteFile;
    loadPalette();
    if (!image_.isNull()) rebuild();
}

void CSBWaterFallView::loadPalette() {
    WaterfallPalette palette = SubBottomEngine::defaultPalette();
    if (!paletteFile_.empty())
        palette.applyFile(platform::toNativePath(".\\palettes\\" + paletteFile_));
    engine_.setPalette(palette);
}

void CSBWaterFallView::ensureImage() {
    const QSize size = this->size();
    if (image_.size() == size && !image_.isNull()) return;
    const WaterfallCanvas canvas = remakeImageCanvas(image_, size, -902);
    if (!image_.isNull()) image_.fill(QColor::fromRgb(WaterfallPalette::kBackground));
    engine_.setCanvas(canvas);
}

void CSBWaterFallView::rebuild() {
    ensureImage();
    engine_.fillBackground();
    drawScale();
    engine_.redrawColumns();
    dirty_ = true;
}

void CSBWaterFallView::fitToWindow() {
    ensureImage();
    engine_.fitToWindow();
}

void CSBWaterFallView::onUpdate(int hint, WaterfallDocumentState* doc) {
    if (!doc) return;
    doc_ = doc;
    engine_.setDocumentKnown(true);
    ensureImage();
    bool scaleNow = false;
    if (engine_.syncSettings(*doc, scaleNow)) redrawPending_ = true;
    if (scaleNow) scaleDirty_ = true;
    if (redrawPending_ && platform::clock().monotonicMs() - doc->lastChangeTime > kQuietMs) {
        redrawPending_ = false;
        rebuild();
        scaleDirty_ = false;
    }
    if (scaleDirty_) {
        scaleDirty_ = false;
        drawScale();
    }
    if (hint == kHintNewTrace) {
        if (!doc->currentMessage) return;
        const SubBottomEngine::UpdateResult r = engine_.addTrace(*doc->currentMessage, *doc);
        if (r.scaleDirty || r.refit) drawScale();
        if (r.drawn) dirty_ = true;
    } else if (hint != kHintSettings) {
        update();
    }
}

void CSBWaterFallView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ensureImage();
    engine_.fitToWindow();
    rebuild();
}

void CSBWaterFallView::drawText(std::string_view text, int x, int y) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(x, y + p.fontMetrics().ascent(),
               QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void CSBWaterFallView::drawScale() {
    ensureImage();
    if (image_.isNull()) return;
    const SubBottomViewState& s = engine_.state();
    const int W = image_.width();
    const int H = image_.height();
    const int left = W - SubBottomEngine::kStripWidth;
    QColor strip = s.selector == 1 ? QColor(244, 255, 40) : QColor(18, 64, 255);
    const QColor text = s.selector == 1 ? Qt::black : Qt::white;
    if (systemTypeTraits(s.systemType).magentaSubBottomScale) strip = QColor(255, 0, 255);
    QPainter p(&image_);
    p.fillRect(left, 0, SubBottomEngine::kStripWidth, H, strip);
    p.setPen(text);
    p.drawLine(left, 0, left, H - 1);
    p.drawLine(W - 1, 0, W - 1, H - 1);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    const int h = fm.boundingRect(QStringLiteral("3")).height();
    const std::string_view label = unitsLabel(s.units);
    p.drawText(left + 4, fm.ascent() + 1,
               QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size())));
    const double perSample = engine_.unitsPerSampleNow();
    const double perRow = perSample / zoomFactor(s.zoom);
    const std::vector<ScaleLabel> ticks =
        scaleLabels(s.scrollOffset * perSample, perRow, engine_.imageRows(), h);
    const int64_t step = ticks.size() >= 2 ? ticks[1].tenths - ticks[0].tenths : 10;
    for (const ScaleLabel& t : ticks) {
        p.drawLine(left, t.y, left + kTickLength, t.y);
        const QString value = step > 9 ? QString::number(t.tenths / 10)
                                       : QString::asprintf("%3.1f", t.tenths / 10.0);
        p.drawText(left + kTickLength + 2, t.y + fm.ascent() / 2, value);
    }
    p.end();
    updateScrollBar();
    dirty_ = true;
}

void CSBWaterFallView::setScrollBar(QScrollBar* bar) {
    if (scrollBar_) disconnect(scrollBar_, nullptr, this, nullptr);
    scrollBar_ = bar;
    if (bar) connect(bar, &QScrollBar::actionTriggered, this, &CSBWaterFallView::onScrollAction);
    updateScrollBar();
}

void CSBWaterFallView::updateScrollBar() {
    if (scrollBar_) applyScrollBar(*scrollBar_, engine_.scrollBar());
}

void CSBWaterFallView::onScrollAction(int action) {
    if (scrollBar_) applyScrollAction(engine_, *scrollBar_, action);
}

void CSBWaterFallView::updateCursorReadout() {
    if (doc_) engine_.updateCursorReadout(*doc_);
}

void CSBWaterFallView::sendTarget(int x, int y) {
    ensureImage();
    sendSubBottomTarget(engine_, x, y, targetServices_);
}

void CSBWaterFallView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) engine_.startDrag(pos.x(), pos.y());
    QWidget::mousePressEvent(event);
}

void CSBWaterFallView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        engine_.dragZoom(pos.x(), pos.y());
    } else if (event->button() == Qt::RightButton) {
        sendTarget(pos.x(), pos.y());
    }
    QWidget::mouseReleaseEvent(event);
}

void CSBWaterFallView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not passed on: the base handling would take the second click as a new drag start.
    if (event->button() == Qt::LeftButton) fitToWindow();
    event->accept();
}

void CSBWaterFallView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    engine_.state().mouseX = pos.x();
    engine_.state().mouseY = pos.y();
    if (doc_) {
        engine_.updateCursorReadout(*doc_);
        doc_->subBottomViewUnderCursor = this;
        doc_->sideScanViewUnderCursor = nullptr;
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace qv
