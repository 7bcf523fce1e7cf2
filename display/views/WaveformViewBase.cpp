#include "display/views/WaveformViewBase.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <new>

#include "display/store/DisplayMessage.h"
#include "display/views/WaveformCurve.h"

namespace qv {

WaveformViewBase::WaveformViewBase(QWidget* parent, int firstImageExit, int laterImageExit)
    : BufferedView(parent), firstImageExit_(firstImageExit), laterImageExit_(laterImageExit) {}

void WaveformViewBase::applySettings(DisplayState& state) {
    if (syncSettings(state)) rebuild();
}

void WaveformViewBase::drawTrace(const DisplayMessage& trace, const DisplayState& state) {
    takeTrace(trace, state);
    draw();
    dirty_ = true;
}

void WaveformViewBase::rebuild() {
    // The whole image is drawn again in any case: a change of the reference view's height
    // above a sub-bottom waveform needs no new buffer.
    if (!imageFits()) {
        remakeImage(imageMade_ ? laterImageExit_ : firstImageExit_);
        if (image_.isNull() && !size().isEmpty()) return;
        imageMade_ = true;
    }
    draw();
    dirty_ = true;
}

void WaveformViewBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resized();
    rebuild();
}

bool WaveformViewBase::keepValues(const DisplayMessage& trace, int32_t count) {
    if (count <= 0 || !trace.byteTrace) return false;
    try {
        values_.assign(trace.byteTrace.get(), trace.byteTrace.get() + count);
    } catch (const std::bad_alloc&) {
        values_.clear();  // nothing held: no curve until a trace can be kept
    }
    return true;
}

void WaveformViewBase::drawCurve(QPainter& p, int64_t firstSample, int cells,
                                 const std::function<QPoint(int, uint8_t)>& point) const {
    // A trace without values of its own keeps the previous ones but takes its own count; the
    // curve never reads past the values held.
    const int32_t usable = std::max(0, std::min(sampleCount_, static_cast<int32_t>(values_.size())));
    if (usable == 0) return;
    const SampleCells c = sampleCells(std::span<const uint8_t>(values_.data(), static_cast<size_t>(usable)),
                                      zoom_, firstSample, cells);
    QPolygon curve;
    curve.reserve(static_cast<qsizetype>(c.values.size()));
    int cell = c.firstCell;
    for (uint8_t v : c.values) curve << point(cell++, v);
    p.setPen(QPen(Qt::black, 1));
    p.drawPolyline(curve);
}

}  // namespace qv
