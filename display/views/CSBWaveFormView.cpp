/*
 * Draws the current sub-bottom trace downwards from just below the reflection band. syncSettings
 * copies zoom, scroll offset and depth mode out of the shared state and reports whether a redraw
 * is due; takeTrace relies on that depth mode when it turns the ping's depth into a sample shift.
 * draw combines what both stored with the reflection view's current height, which is looked up
 * afresh and decides where the first trace row lies.
 */
#include "display/views/CSBWaveFormView.h"

#include <QPainter>
#include <algorithm>
#include <limits>

#include "common/messages/PingValues.h"
#include "display/store/DisplayMessage.h"
#include "display/views/CReflectionView.h"
#include "display/views/DisplayState.h"
#include "display/views/WaveformCurve.h"

namespace qv {

namespace {

// Pixels per display value across a view `width` pixels wide.
float amplitudeScale(int width) {
    // A width of 512 gives 2.0, so value 255 lands on x 510, still inside the image.
    return static_cast<float>(width - 2) / 255.0f;
}

}  // namespace

CSBWaveFormView::CSBWaveFormView(SubBottomWaveformSlots* viewTable,
                                 const ReflectionSlots* reflections, QWidget* parent)
    : WaveformViewBase(parent, 0, 0), reflections_(reflections) {
    claimSlot(viewTable, this);
    bottomSample_ = -1;
}

void CSBWaveFormView::configure(int selector, int, int) {
    // Anything but 1 becomes 0, which keeps selector_ a valid index into the two subBottom sets.
    selector_ = selector == 1 ? 1 : 0;
}

QWidget* CSBWaveFormView::reference() const {
    return reflections_ ? reflections_->at(selector_) : nullptr;
}

int CSBWaveFormView::referenceHeight() const {
    const QWidget* r = reference();
    return r ? r->height() : 0;
}

// With a height of 300 and an 80 high reference the trace gets 212 rows, 87 to 298.
int CSBWaveFormView::traceRows() const {
    return height() - referenceHeight() - 8;
}

bool CSBWaveFormView::syncSettings(const DisplayState& state) {
    const SubBottomChannelSettings& s = state.subBottom[static_cast<size_t>(selector_)];
    // The set's third value is its scroll offset in samples.
    const int scrollOffset = s.scaleExtra;
    // scrolled_ asks for a redraw even when the three settings match; it is cleared below so that
    // it counts once.
    const bool changed = s.zoom != zoom_ || scrollOffset != scrollOffset_ ||
                         s.absoluteDepthDisplay != absoluteDepth_ || scrolled_;
    zoom_ = s.zoom;
    scrollOffset_ = scrollOffset;
    absoluteDepth_ = s.absoluteDepthDisplay;
    scrolled_ = false;
    return changed;
}

void CSBWaveFormView::takeTrace(const DisplayMessage& record, const DisplayState& state) {
    const SonarDataHeader& h = record.header;
    // The header's count, but never more than the record's buffers hold.
    const int32_t count = static_cast<int32_t>(
        std::min<int64_t>(h.fullSampleCount(), std::max(record.sampleCount, 0)));
    if (keepValues(record, count)) sampleCount_ = count;
    startSample_ = startSampleOf(h);
    // The ping's own sound speed when it is one the programs take, else the usual one.
    soundSpeed_ = isUsableSoundSpeed(h.soundSpeed) ? h.soundSpeed : 1500.0;
    // Needs soundSpeed_ from the line above; modes other than 1 leave the shift at 0.
    depthOffset_ =
        absoluteDepth_ == 1 ? depthOffsetSamples(h.depth, h.sampleInterval, soundSpeed_) : 0;
    bottomMarker_ = state.bottomIndicator == 1;
    bottomSample_ = record.bottomSample;
    bottomTracked_ = record.altitudeSource == 2;
}

void CSBWaveFormView::draw() {
    if (image_.isNull()) return;
    const int W = image_.width();
    const int R = referenceHeight();
    const int top = R + kFirstRowBelowReference;
    const int rows = traceRows();
    const float scale = amplitudeScale(W);
    QPainter p(&image_);
    p.fillRect(image_.rect(), kBackground);
    if (reference()) {
        p.fillRect(0, 0, W, R + 4, Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(0, R + 5, W - 1, R + 5);
    }
    // Scroll offset 500, depth shift 120 and start sample 30 give 350 for the first row. The
    // 64-bit sum keeps large 32-bit values from overflowing.
    const int64_t first = static_cast<int64_t>(scrollOffset_) - (int64_t{depthOffset_} + startSample_);
    drawCurve(p, first, rows, [&](int row, uint8_t v) {
        return QPoint(static_cast<int>(static_cast<float>(v) * scale), top + row);
    });
    if (bottomMarker_ && bottomSample_ > 0) {
        const auto y = subBottomBottomRow(bottomSample_, depthOffset_, scrollOffset_, zoom_, rows);
        if (y) {
            p.setPen(QPen(bottomColour(), 1));
            p.drawLine(0, top + *y, W - 1, top + *y);
        }
    }
}

}  // namespace qv
