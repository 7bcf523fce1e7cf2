#include "display/views/CWaveFormView.h"

#include <QPainter>
#include <QPolygon>
#include <span>

#include "core/app/COkarn2App.h"
#include "display/store/DisplayMessage.h"
#include "display/views/WaterfallSlots.h"
#include "display/views/WaveformCurve.h"
#include "platform/MessageBoxService.h"

namespace qv {

namespace {

const QColor kTrackedBottom(231, 1, 41);
const QColor kMarkedBottom(64, 239, 64);

}  // namespace

CWaveFormView::CWaveFormView(WaveformSlots* viewTable, int arrangement, QWidget* parent,
                             ViewEnvironment environment)
    : BufferedView(parent), paneSizes_(environment.paneSizes), viewTable_(viewTable) {
    if (viewTable_) slot_ = viewTable_->claim(this, WaterfallSlots::claimOrder(arrangement));
    levelScale_ = waveformLevelScale(height());
}

CWaveFormView::~CWaveFormView() {
    if (viewTable_) viewTable_->release(this);
}

void CWaveFormView::configure(int channel, int side, int kind) {
    if (channel < 0 || channel > 5) return;
    channel_ = channel;
    side_ = ((side % 2) + 2) % 2;
    if (kind >= 2 && kind <= 5) kind_ = kind;
}

bool CWaveFormView::syncSettings() {
    if (channel_ < 0 || !doc_) return false;
    const WaterfallChannelSettings& c = doc_->channels[static_cast<size_t>(channel_)];
    const int zoom = c.zoom[static_cast<size_t>(side_)];
    // A new scroll offset shows with the next trace; a new zoom at once.
    scrollOffset_ = c.scrollOffset[static_cast<size_t>(side_)];
    if (zoom == zoom_) return false;
    zoom_ = zoom;
    return true;
}

void CWaveFormView::onUpdate(int hint, WaterfallDocumentState* doc) {
    if (!doc) return;
    doc_ = doc;
    if (syncSettings()) rebuild();
    if (hint == kHintNewTrace) {
        if (doc->currentMessage) takeTrace(*doc->currentMessage, *doc);
        pendingFurther_ = {kNoPosition, kNoPosition};
        drawTrace();
        dirty_ = true;
    } else if (hint != kHintSettings) {
        update();
    }
}

void CWaveFormView::takeTrace(DisplayMessage& record, const WaterfallDocumentState& doc) {
    if (record.sampleCount > 0 && record.byteTrace) {
        samples_ = std::move(record.byteTrace);
        samplesHeld_ = record.sampleCount;
    }
    // A trace without its values keeps the previous ones but takes its own count; the curve
    // never reads past the values held.
    sampleCount_ = record.sampleCount;
    if (record.side == 0 || record.side == 1) side_ = record.side;
    bottomTracked_ = record.altitudeSource == 2;
    bottomMarker_ = doc.bottomIndicator != 0;
    bottomSample_ = record.bottomSample;
    further_ = pendingFurther_;
}

void CWaveFormView::drawTrace() {
    if (image_.isNull()) return;
    const int W = image_.width();
    const int H = image_.height();
    const int B = H - 4;
    QPainter p(&image_);
    p.fillRect(0, 0, W, H - 2, kBackground);
    p.fillRect(0, H - 2, W, 2, Qt::white);

    const int32_t usable = std::max(0, std::min(sampleCount_, samplesHeld_));
    if (samples_ && usable > 0) {
        const std::span<const uint8_t> values(samples_.get(), static_cast<size_t>(usable));
        const SampleCells cells = sampleCells(values, zoom_, scrollOffset_, W);
        QPolygon curve;
        curve.reserve(static_cast<qsizetype>(cells.values.size()));
        int cell = cells.firstCell;
        for (uint8_t v : cells.values) {
            const int x = side_ == 1 ? cell : W - 1 - cell;
            curve << QPoint(x, waveformLevelY(v, H, levelScale_));
            ++cell;
        }
        p.setPen(QPen(Qt::black, 1));
        p.drawPolyline(curve);
    }

    auto marker = [&](int32_t position, const QPen& pen) {
        const auto x = sideScanMarkerX(position, zoom_, scrollOffset_, W, side_);
        if (!x) return;
        p.setPen(pen);
        p.drawLine(*x, 0, *x, B);
    };
    if (bottomTracked_) {
        const QPen dotted(kTrackedBottom, 1, Qt::DotLine);
        for (int32_t f : further_) {
            if (f != kNoPosition) marker(f, dotted);
        }
        if (bottomSample_ > 0) marker(bottomSample_, QPen(kTrackedBottom, 1));
    } else if (bottomMarker_ && bottomSample_ > 0) {
        marker(bottomSample_, QPen(kMarkedBottom, 1));
    }
}

void CWaveFormView::rebuild() {
    const QSize size = this->size();
    if (image_.size() != size || image_.isNull()) {
        image_ = QImage(size, QImage::Format_RGB32);
        if (!size.isEmpty() && image_.isNull()) {
            platform::MessageBoxService::instance().fatalExit(
                "Memory Allocation Error", "Out of Memory", imageMade_ ? -1801 : -1800);
            return;
        }
        imageMade_ = true;
        if (!image_.isNull()) image_.fill(kBackground);
    }
    drawTrace();
    dirty_ = true;
}

void CWaveFormView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (paneSizes_ && channel_ >= 0 && channel_ <= 5)
        paneSizes_->waveformPaneResized(channel_ * 2 + side_, width(), height());
    levelScale_ = waveformLevelScale(height());
    rebuild();
}

}  // namespace qv
