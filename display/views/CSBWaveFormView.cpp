#include "display/views/CSBWaveFormView.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <limits>
#include <span>

#include "display/store/DisplayMessage.h"
#include "display/views/CReflectionView.h"
#include "display/views/WaveformCurve.h"

namespace qv {

namespace {

const QColor kTrackedBottom(231, 1, 41);
const QColor kMarkedBottom(64, 239, 64);

float amplitudeScale(int width) {
    return static_cast<float>(width - 2) / 255.0f;
}

}  // namespace

CSBWaveFormView::CSBWaveFormView(SubBottomWaveformSlots* viewTable,
                                 const ReflectionSlots* reflections, QWidget* parent)
    : BufferedView(parent), viewTable_(viewTable), reflections_(reflections) {
    if (viewTable_) slot_ = viewTable_->claim(this);
    amplitudeScale_ = amplitudeScale(width());
}

CSBWaveFormView::~CSBWaveFormView() {
    if (viewTable_) viewTable_->release(this);
}

void CSBWaveFormView::configure(int selector) {
    selector_ = selector == 1 ? 1 : 0;
}

QWidget* CSBWaveFormView::reference() const {
    return reflections_ ? reflections_->at(selector_) : nullptr;
}

int CSBWaveFormView::referenceHeight() const {
    const QWidget* r = reference();
    return r ? r->height() : 0;
}

int CSBWaveFormView::traceRows() const {
    return height() - referenceHeight() - 8;
}

bool CSBWaveFormView::syncSettings() {
    const SubBottomChannelSettings& s = doc_->subBottom[static_cast<size_t>(selector_)];
    // The set's third value is its scroll offset in samples.
    const int scrollOffset = s.scaleExtra;
    const bool changed = s.zoom != zoom_ || scrollOffset != scrollOffset_ ||
                         s.absoluteDepthDisplay != absoluteDepth_ || scrolled_;
    zoom_ = s.zoom;
    scrollOffset_ = scrollOffset;
    absoluteDepth_ = s.absoluteDepthDisplay;
    scrolled_ = false;
    return changed;
}

void CSBWaveFormView::onUpdate(int hint, WaterfallDocumentState* doc) {
    if (!doc) return;
    doc_ = doc;
    if (syncSettings()) rebuild();
    if (hint == kHintNewTrace) {
        if (!doc->currentMessage) return;
        takeTrace(*doc->currentMessage, *doc);
        redraw();
        dirty_ = true;
    } else if (hint != kHintSettings) {
        update();
    }
}

void CSBWaveFormView::takeTrace(DisplayMessage& record, const WaterfallDocumentState& doc) {
    const SonarDataHeader& h = record.header;
    // The header's count, but never more than the record's buffers hold.
    const int32_t count = static_cast<int32_t>(
        std::min<int64_t>(h.fullSampleCount(), std::max(record.sampleCount, 0)));
    if (count != 0 && record.byteTrace) {
        samples_ = std::move(record.byteTrace);
        samplesHeld_ = count;
        sampleCount_ = count;
    }
    startSample_ = static_cast<int32_t>(std::min<uint32_t>(h.startDepth, std::numeric_limits<int32_t>::max()));
    soundSpeed_ = h.soundSpeed > 0 ? h.soundSpeed : 1500.0;
    depthOffset_ =
        absoluteDepth_ == 1 ? depthOffsetSamples(h.depth, h.sampleInterval, soundSpeed_) : 0;
    bottomMarker_ = doc.bottomIndicator == 1;
    bottomSample_ = record.bottomSample;
    bottomTracked_ = record.altitudeSource == 2;
}

void CSBWaveFormView::redraw() {
    if (image_.isNull()) return;
    const int W = image_.width();
    const int R = referenceHeight();
    const int top = R + kFirstRowBelowReference;
    const int rows = traceRows();
    QPainter p(&image_);
    p.fillRect(image_.rect(), kBackground);
    if (reference()) {
        p.fillRect(0, 0, W, R + 4, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(0, R + 5, W - 1, R + 5);
    }
    const int32_t usable = std::min(sampleCount_, samplesHeld_);
    if (samples_ && usable > 0) {
        const int64_t first =
            static_cast<int64_t>(scrollOffset_) - (int64_t{depthOffset_} + startSample_);
        const SampleCells cells = sampleCells(
            std::span<const uint8_t>(samples_.get(), static_cast<size_t>(usable)), zoom_, first,
            rows);
        QPolygon curve;
        int row = cells.firstCell;
        for (uint8_t v : cells.values) {
            curve << QPoint(static_cast<int>(static_cast<float>(v) * amplitudeScale_), top + row);
            ++row;
        }
        p.setPen(QPen(Qt::black, 1));
        p.drawPolyline(curve);
    }
    if (bottomMarker_ && bottomSample_ > 0) {
        const auto y = subBottomBottomRow(bottomSample_, depthOffset_, scrollOffset_, zoom_, rows);
        if (y) {
            p.setPen(QPen(bottomTracked_ ? kTrackedBottom : kMarkedBottom, 1));
            p.drawLine(0, top + *y, W - 1, top + *y);
        }
    }
}

void CSBWaveFormView::rebuild() {
    const QSize size = this->size();
    const QWidget* r = reference();
    const QSize refSize = r ? r->size() : QSize();
    if (image_.isNull() || image_.size() != size || (r && refSize != referenceSize_)) {
        image_ = QImage(size, QImage::Format_RGB32);
    }
    referenceSize_ = refSize;
    redraw();
    dirty_ = true;
}

void CSBWaveFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    amplitudeScale_ = amplitudeScale(width());
    rebuild();
}

}  // namespace qv
