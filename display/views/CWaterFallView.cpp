#include "display/views/CWaterFallView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "core/app/COkarn2App.h"
#include "display/targetexport/WaterfallTargetExport.h"
#include "display/views/ImageCanvas.h"
#include "display/views/ScrollAction.h"
#include "display/views/WaterfallScale.h"
#include "display/views/WaterfallSlots.h"
#include "platform/Clock.h"
#include "platform/MessageBoxService.h"
#include "platform/NativePath.h"

namespace qv {

namespace {

constexpr int64_t kQuietMs = 500;  // settings changes settle this long before a full redraw

QColor toColor(uint32_t c) {
    return QColor::fromRgb(c);
}

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

CWaterFallView::CWaterFallView(WaterfallSlots* viewTable, int arrangement, QWidget* parent,
                               ViewEnvironment environment)
    : BufferedView(parent, 0xFF000000), paneSizes_(environment.paneSizes), viewTable_(viewTable) {
    targetServices_ = std::move(environment.targetExport);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    if (viewTable_) slot_ = viewTable_->claim(this, arrangement);
    const int systemType = environment.systemType;
    engine_.state().systemType = systemType;
    engine_.state().surveyEdition = systemTypeTraits(systemType).surveyEdition;
    engine_.setTextSink([this](std::string_view text, int x, int y) { drawText(text, x, y); });
    loadPalette();
}

CWaterFallView::~CWaterFallView() {
    if (viewTable_) viewTable_->release(this);
}

void CWaterFallView::configure(int channel, int side, int kind) {
    engine_.configure(channel, side, kind);
}

void CWaterFallView::setPalette(const std::string& paletteFile) {
    if (paletteFile.empty() || paletteFile == paletteFile_) return;
    paletteFile_ = paletteFile;
    loadPalette();
    // The ring keeps the raw values: the history takes the new colours at once.
    if (!image_.isNull()) rebuild();
}

void CWaterFallView::loadPalette() {
    WaterfallPalette palette;
    // An unset palette is stored as a blank name: the grey ramp.
    if (!blank(paletteFile_))
        palette.applyFile(platform::toNativePath(".\\palettes\\" + paletteFile_));
    engine_.setPalette(palette);
}

void CWaterFallView::ensureImage() {
    const QSize size = this->size();
    if (image_.size() == size && !image_.isNull()) return;
    engine_.setCanvas(remakeImageCanvas(image_, size, -1704));
}

void CWaterFallView::rebuild() {
    ensureImage();
    engine_.fillBackground();
    drawBand();
    engine_.redrawLines();
    dirty_ = true;
}

void CWaterFallView::syncBandColours() {
    const uint32_t face = palette().color(QPalette::Button).rgb();
    const uint32_t text = palette().color(QPalette::ButtonText).rgb();
    const WaterfallViewState& s = engine_.state();
    if (!buttonFaceKnown_ || face != buttonFace_) {
        buttonFace_ = face;
        buttonFaceKnown_ = true;
        bandBackground_ = bandBackground(s.systemType, s.channel, face, bandBackground_);
        bandDirty_ = true;
        buttonTextKnown_ = false;  // the text colour depends on the background
    }
    if (!buttonTextKnown_ || text != buttonText_) {
        buttonText_ = text;
        buttonTextKnown_ = true;
        bandText_ = bandTextColour(bandBackground_, text);
        bandDirty_ = true;
    }
}

void CWaterFallView::onUpdate(int hint, WaterfallDocumentState* doc) {
    if (!doc) return;
    doc_ = doc;
    engine_.setDocumentKnown(true);
    ensureImage();
    if (engine_.state().channel >= 0) syncBandColours();
    bool bandNow = false;
    if (engine_.syncSettings(*doc, bandNow)) redrawPending_ = true;
    if (bandNow) bandDirty_ = true;
    if (redrawPending_ && platform::clock().monotonicMs() - doc->lastChangeTime > kQuietMs) {
        redrawPending_ = false;
        rebuild();
        bandDirty_ = false;
    }
    if (bandDirty_) {
        bandDirty_ = false;
        drawBand();
    }
    if (hint != kHintNewTrace || !doc->currentMessage) return;
    const WaterfallEngine::UpdateResult r = engine_.addTrace(*doc->currentMessage, *doc);
    if (r.refit) updateScrollBar();
    if (r.drawBand) drawBand();
    if (r.drawn) dirty_ = true;
}

void CWaterFallView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const WaterfallViewState& s = engine_.state();
    if (paneSizes_ && s.channel >= 0 && s.channel <= 5)
        paneSizes_->waterfallPaneResized(s.channel * 2 + s.side, width(), height());
    ensureImage();
    engine_.fitToWindow();
    rebuild();
}

void CWaterFallView::fitToWindow() {
    ensureImage();
    engine_.fitToWindow();
}

void CWaterFallView::drawText(std::string_view text, int x, int y) {
    if (image_.isNull()) return;
    QPainter p(&image_);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QRect box =
        p.fontMetrics().boundingRect(s).translated(x, y - p.fontMetrics().boundingRect(s).top());
    p.fillRect(box.adjusted(0, 0, 1, 0), Qt::white);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, s);
}

void CWaterFallView::drawBand() {
    ensureImage();
    if (image_.isNull()) return;
    const int W = image_.width();
    const int band = WaterfallEngine::kBandHeight;
    QPainter p(&image_);
    p.fillRect(0, 0, W, band, toColor(bandBackground_));
    const WaterfallViewState& s = engine_.state();
    const WaterfallLine* newest = engine_.newestLine();
    if ((s.side == 0 || s.side == 1) && newest) {
        p.setPen(QPen(toColor(bandText_), 1));
        p.drawLine(0, band - 1, W - 1, band - 1);
        QFont font = p.font();
        font.setPixelSize(11);
        p.setFont(font);
        const int ascent = p.fontMetrics().ascent();
        auto text = [&](std::string_view t, int x) {
            p.drawText(x, ascent, QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size())));
        };
        const ChannelLabel label = channelLabel(s.systemType, s.side, s.kind, s.groundDisplay, W);
        if (!label.text.empty()) text(label.text, label.x);
        ScaleLayout layout;
        if (s.groundDisplay) {
            layout = groundScale({W, s.side, s.groundOffset, s.groundScale, s.units});
        } else {
            layout = slantScale({W, s.side, s.zoom, s.scrollOffset, newest->startSample,
                                 newest->sampleIntervalNs / 1e6, s.soundSpeed, s.units});
        }
        text(layout.unitLabel, layout.unitLabelX);
        for (const ScaleTick& t : layout.ticks) {
            p.drawLine(t.x, 0, t.x, band);
            text(std::to_string(t.value), t.x + 5);
        }
    }
    p.end();
    updateScrollBar();
    dirty_ = true;
}

void CWaterFallView::setScrollBar(QScrollBar* bar) {
    if (scrollBar_) disconnect(scrollBar_, nullptr, this, nullptr);
    scrollBar_ = bar;
    if (bar) connect(bar, &QScrollBar::actionTriggered, this, &CWaterFallView::onScrollAction);
    updateScrollBar();
}

void CWaterFallView::updateScrollBar() {
    if (scrollBar_) applyScrollBar(*scrollBar_, engine_.scrollBar());
}

void CWaterFallView::onScrollAction(int action) {
    if (scrollBar_) applyScrollAction(engine_, *scrollBar_, action);
}

void CWaterFallView::updateCursorReadout() {
    if (doc_) engine_.updateCursorReadout(*doc_);
}

void CWaterFallView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !engine_.state().surveyEdition) {
        engine_.startDrag(event->position().toPoint().x(), event->position().toPoint().y());
    }
    QWidget::mousePressEvent(event);
}

void CWaterFallView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool survey = engine_.state().surveyEdition;
    if (event->button() == Qt::LeftButton) {
        if (survey) {
            sendWholeViewTarget(pos.x(), pos.y());
        } else {
            engine_.dragZoom(pos.x(), pos.y());
        }
    } else if (event->button() == Qt::RightButton && !survey) {
        sendTarget(pos.x(), pos.y());
    }
    QWidget::mouseReleaseEvent(event);
}

void CWaterFallView::sendTarget(int x, int y) {
    ensureImage();
    sendWaterfallTarget(engine_, x, y, targetServices_);
}

void CWaterFallView::sendWholeViewTarget(int x, int y) {
    ensureImage();
    sendWholeViewWaterfallTarget(engine_, x, y, targetServices_);
}

void CWaterFallView::mouseDoubleClickEvent(QMouseEvent* event) {
    // Not passed on: the base handling would take the second click as a new drag start.
    if (event->button() == Qt::LeftButton && !engine_.state().surveyEdition) fitToWindow();
    event->accept();
}

void CWaterFallView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    engine_.state().mouseX = pos.x();
    engine_.state().mouseY = pos.y();
    if (doc_) {
        engine_.updateCursorReadout(*doc_);
        doc_->sideScanViewUnderCursor = this;
        doc_->subBottomViewUnderCursor = nullptr;
    }
    QWidget::mouseMoveEvent(event);
}

}  // namespace qv
