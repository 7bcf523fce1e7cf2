// The settings exchange with the display document, fitting, drag zoom, scrolling and the
// cursor readout of a sub-bottom waterfall.

#include "display/views/SubBottomInteraction.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/numeric/SaturatingInt.h"
#include "display/views/DisplayState.h"
#include "display/views/SubBottomEngine.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr int kDragRows = 4;      // a vertical drag of this many rows or fewer is a click
constexpr int kDragColumns = 20;  // likewise for the columns per trace

}  // namespace

// Trades the view's geometry with its own channel's settings, guided by the pending flags, and
// takes the rest from the document. Both channels read grid and units from channel 0, while
// absolute depth is the channel's own. Returns whether the columns need a redraw; scaleChanged
// reports changes that alter the scale as well.
template <>
bool SubBottomInteraction::syncSettings(DisplayState& doc, bool& scaleChanged) {
    scaleChanged = false;
    SubBottomViewState& v = engine_.state();
    SubBottomChannelSettings& mine = doc.subBottom[static_cast<size_t>(v.selector)];
    const SubBottomChannelSettings& first = doc.subBottom[0];
    bool redraw = false;
    redraw |= exchangeSetting(pending_.zoom, v.zoom, mine.zoom);
    redraw |= exchangeSetting(pending_.alongTrack, v.columnsPerTrace, mine.scale);
    v.columnsPerTrace = std::clamp(v.columnsPerTrace, 1, SubBottomEngine::kMaxColumnsPerTrace);
    if (exchangeSetting(pending_.scroll, v.scrollOffset, mine.scaleExtra)) redraw = scaleChanged = true;
    if (takeSetting(v.absoluteDepth, mine.absoluteDepthDisplay == 1)) redraw = scaleChanged = true;
    redraw |= takeSetting(v.rangeLines, first.horizontalGridOn != 0);
    redraw |= takeSetting(v.rangeInterval, first.horizontalGrid);
    redraw |= takeSetting(v.marks, first.verticalGridOn != 0);
    redraw |= takeSetting(v.markInterval, first.verticalGrid);
    if (takeSetting(v.units, first.units)) redraw = scaleChanged = true;
    if (takeSetting(v.soundSpeed, doc.waterSoundSpeed)) redraw = scaleChanged = true;
    return redraw;
}

template <>
void SubBottomInteraction::dragZoom(int x1, int y1) {
    const Point start = drag_;
    // Forgotten before the checks, so that a rejected drag cannot serve as the start of a later
    // one.
    forgetDrag();
    if (!documentKnown_ || !engine_.newest() || start.x < 0 || start.y < 0) return;
    SubBottomViewState& v = engine_.state();
    const int rows = engine_.imageRows();
    const int dy = std::abs(y1 - start.y);
    if (dy > kDragRows && rows > 0) {
        const double f = zoomFactor(v.zoom);
        const int top = std::min(start.y, y1);
        // Still in the old zoom: scroll offset 1000, top row 200 and factor 0.5 give sample 1400
        // as the new top.
        int64_t scroll = v.scrollOffset + saturatingInt<int64_t>(top / f);
        v.zoom = dragZoomCode(rows, v.zoom, dy);
        const int64_t visible = saturatingInt<int64_t>(rows / zoomFactor(v.zoom));
        // largestTraceEnd depends on the zoom, so it is asked after the new one is set. The
        // difference can be negative when the image holds more than the traces reach, hence the
        // clamp below.
        scroll = std::min(scroll, engine_.largestTraceEnd() - visible);
        v.scrollOffset = static_cast<int>(std::clamp<int64_t>(scroll, 0, INT32_MAX));
        pending_.zoom = pending_.scroll = true;
    }
    const int w = engine_.imageWidth();
    const int dx = std::abs(x1 - start.x);
    if (start.x < w && x1 < w && start.x >= 0 && x1 >= 0 && dx > kDragColumns) {
        // The dragged width is stretched over the image: 2 columns per trace, 800 image columns
        // and 400 dragged give 4. dx is above kDragColumns here, so it cannot be zero.
        v.columnsPerTrace = std::clamp(v.columnsPerTrace * w / dx, 1,
                                       SubBottomEngine::kMaxColumnsPerTrace);
        pending_.alongTrack = true;
    }
}

template <>
ScrollBarGeometry SubBottomInteraction::scrollBar() const {
    ScrollBarGeometry g;
    g.page = engine_.imageRows();
    const int z = std::max(engine_.state().zoom, 1);
    auto toPixels = [&](int64_t samples) {
        // Scroll offset 1000 is position 250 at zoom 4 and position 2000 at zoom 200.
        return z < 100 ? samples / z : samples * z / 100;
    };
    g.position = static_cast<int>(
        std::clamp<int64_t>(toPixels(engine_.state().scrollOffset), 0, INT32_MAX));
    if (engine_.newest()) {
        g.maximum = static_cast<int>(
            std::clamp<int64_t>(toPixels(engine_.largestTraceEnd()), g.page, INT32_MAX));
    } else {
        g.maximum = g.page + 1;
    }
    return g;
}

template <>
int SubBottomInteraction::scroll(ScrollCode code, int position) {
    const ScrollBarGeometry g = scrollBar();
    if (code == ScrollCode::Other) return g.position;
    const int p = steppedScrollPosition(code, g, position);
    const int z = std::max(engine_.state().zoom, 1);
    // Turns the position back into samples. Positions are whole pixels, so at zoom 4 an offset of
    // 1003 shows as 250 and comes back as 1000.
    const int64_t s = z < 100 ? static_cast<int64_t>(p) * z : p / pixelsPerSample(z);
    engine_.state().scrollOffset = static_cast<int>(std::clamp<int64_t>(s, 0, INT32_MAX));
    pending_.scroll = true;
    return p;
}

// Over the scale strip or an unused column the lookups end without a trace, and ping number and
// depth become -1; the position fields keep their last values.
template <>
void SubBottomInteraction::updateCursorReadout(DisplayState& doc) const {
    const SubBottomColumn* c =
        engine_.ringColumn(engine_.columnRecord(engine_.columnAt(mouse_.x)));
    const int y = mouse_.y;
    if (!c || y < 0 || y >= engine_.canvas().height) {
        doc.cursorPingNumber = -1;
        doc.cursorDepth = -1;
        return;
    }
    const SubBottomViewState& v = engine_.state();
    doc.cursorPingNumber = static_cast<int32_t>(c->pingNumber());
    doc.cursorPositionX = c->header.longitudeOrX;
    doc.cursorPositionY = c->header.latitudeOrY;
    doc.cursorPositionUnits = c->header.coordinateUnits;
    double sample = v.scrollOffset + y / zoomFactor(v.zoom);
    if (v.absoluteDepth) {
        // With absolute depth the rows include the header depth; taking it off leaves the range
        // from the start of the ping.
        sample -= static_cast<double>(
            depthInSamples(c->header.depth, c->sampleIntervalNs, c->header.soundSpeed));
    }
    // Halved because the sound travels out and back: sample 1000 at 1500 m/s and 64000 ns is 48 m.
    doc.cursorDepth = sample * v.soundSpeed * (c->sampleIntervalNs * 1e-9) / 2.0;
}

// Stands after the specialisations, since C++ requires them to be declared before an instantiation
// that would use them.
template class EngineInteraction<SubBottomEngine>;

}  // namespace qv
