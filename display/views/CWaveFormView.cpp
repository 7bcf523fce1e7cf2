/*
 * Draws the newest side-scan trace as a curve over range, with vertical lines for the bottom.
 * configure picks the channel whose zoom and scroll offset syncSettings copies; until then the
 * channel is -1 and no settings are taken. takeTrace stores the values, bottom data and any
 * further positions set beforehand, and draw turns them into pixels.
 */
#include "display/views/CWaveFormView.h"

#include <QPainter>

#include "display/store/DisplayMessage.h"
#include "display/views/DisplayState.h"
#include "display/views/WaterfallSlots.h"
#include "display/views/WaveformCurve.h"

namespace qv {

CWaveFormView::CWaveFormView(WaveformSlots* viewTable, int arrangement, QWidget* parent,
                             ViewEnvironment environment)
    : WaveformViewBase(parent, -1800, -1801), paneSizes_(environment.paneSizes) {
    claimSlot(viewTable, this, WaterfallSlots::claimOrder(arrangement));
}

void CWaveFormView::configure(int channel, int side, int kind) {
    // A bad channel drops the whole call, side and kind included, while a bad kind below leaves
    // only kind_ as it was.
    if (channel < 0 || channel > 5) return;
    channel_ = channel;
    // Adding 2 keeps a negative side in range: -1 becomes 1.
    side_ = ((side % 2) + 2) % 2;
    if (kind >= 2 && kind <= 5) kind_ = kind;
}

bool CWaveFormView::syncSettings(const DisplayState& state) {
    if (channel_ < 0) return false;
    const WaterfallChannelSettings& c = state.channels[static_cast<size_t>(channel_)];
    const int zoom = c.zoom[static_cast<size_t>(side_)];
    // Stored before the zoom test, so a new offset is kept even though it does not ask for a
    // redraw.
    scrollOffset_ = c.scrollOffset[static_cast<size_t>(side_)];
    if (zoom == zoom_) return false;
    zoom_ = zoom;
    return true;
}

void CWaveFormView::takeTrace(const DisplayMessage& record, const DisplayState& state) {
    keepValues(record, record.sampleCount);
    sampleCount_ = record.sampleCount;
    if (record.side == 0 || record.side == 1) side_ = record.side;
    bottomTracked_ = record.altitudeSource == 2;
    bottomMarker_ = state.bottomIndicator != 0;
    bottomSample_ = record.bottomSample;
    // The pending positions serve one trace and are then cleared, so they must be set again before
    // each trace that needs them.
    further_ = pendingFurther_;
    pendingFurther_ = {kNoPosition, kNoPosition};
}

void CWaveFormView::draw() {
    if (image_.isNull()) return;
    const int W = image_.width();
    const int H = image_.height();
    const int B = H - 4;
    const float levelScale = waveformLevelScale(H);
    QPainter p(&image_);
    p.fillRect(0, 0, W, H - 2, kBackground);
    p.fillRect(0, H - 2, W, 2, Qt::white);

    drawCurve(p, scrollOffset_, W, [&](int cell, uint8_t v) {
        // Side 0 is mirrored: in a 400 wide image cell 0 lies at x 399, for side 1 at x 0.
        return QPoint(side_ == 1 ? cell : W - 1 - cell, waveformLevelY(v, H, levelScale));
    });

    auto marker = [&](int32_t position, const QPen& pen) {
        const auto x = sideScanMarkerX(position, zoom_, scrollOffset_, W, side_);
        if (!x) return;
        p.setPen(pen);
        p.drawLine(*x, 0, *x, B);
    };
    // A tracked bottom is marked even with the indicator switched off. The solid line comes last
    // and so covers a dotted one in the same column.
    if (bottomTracked_) {
        const QPen dotted(bottomColour(), 1, Qt::DotLine);
        for (int32_t f : further_) {
            if (f != kNoPosition) marker(f, dotted);
        }
        if (bottomSample_ > 0) marker(bottomSample_, QPen(bottomColour(), 1));
    } else if (bottomMarker_ && bottomSample_ > 0) {
        marker(bottomSample_, QPen(bottomColour(), 1));
    }
}

void CWaveFormView::resized() {
    if (paneSizes_ && channel_ >= 0 && channel_ <= 5)
        paneSizes_->waveformPaneResized(channel_ * 2 + side_, width(), height());
}

}  // namespace qv
