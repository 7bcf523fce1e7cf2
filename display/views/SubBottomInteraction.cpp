// The settings exchange with the display document, fitting, drag zoom and the cursor readout
// of SubBottomEngine.

#include <algorithm>
#include <cmath>

#include "display/views/SubBottomEngine.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr int kDragRows = 4;       // a vertical drag of this many rows or fewer is a click
constexpr int kDragColumns = 20;   // likewise for the columns per trace
constexpr int kEndColumns = 2000;  // visible columns looked at for the largest trace end

// A value the view changed goes to the document; otherwise the document's is taken.
bool exchange(bool& changed, int& local, int32_t& document) {
    if (changed) {
        changed = false;
        document = local;
        return true;
    }
    if (document == local) return false;
    local = document;
    return true;
}

template <typename T, typename U>
bool take(T& local, U value) {
    if (local == static_cast<T>(value)) return false;
    local = static_cast<T>(value);
    return true;
}

}  // namespace

bool SubBottomEngine::syncSettings(WaterfallDocumentState& doc, bool& scaleChanged) {
    scaleChanged = false;
    SubBottomChannelSettings& mine = doc.subBottom[static_cast<size_t>(state_.selector)];
    const SubBottomChannelSettings& first = doc.subBottom[0];
    bool redraw = false;
    redraw |= exchange(state_.zoomChanged, state_.zoom, mine.zoom);
    redraw |= exchange(state_.columnsChanged, state_.columnsPerTrace, mine.scale);
    state_.columnsPerTrace = std::clamp(state_.columnsPerTrace, 1, kMaxColumnsPerTrace);
    if (exchange(state_.scrollChanged, state_.scrollOffset, mine.scaleExtra))
        redraw = scaleChanged = true;
    if (take(state_.absoluteDepth, mine.absoluteDepthDisplay == 1)) redraw = scaleChanged = true;
    redraw |= take(state_.rangeLines, first.horizontalGridOn != 0);
    redraw |= take(state_.rangeInterval, first.horizontalGrid);
    redraw |= take(state_.marks, first.verticalGridOn != 0);
    redraw |= take(state_.markInterval, first.verticalGrid);
    if (take(state_.units, first.units)) redraw = scaleChanged = true;
    if (take(state_.soundSpeed, doc.waterSoundSpeed)) redraw = scaleChanged = true;
    return redraw;
}

void SubBottomEngine::fitToWindow() {
    if (!newest_ || newest_->sampleCount == 0) {
        state_.scrollOffset = 0;
        state_.zoom = 100;
    } else {
        int64_t scroll = newest_->startSample;
        if (state_.absoluteDepth) {
            scroll += depthInSamples(newest_->header.depth, newest_->sampleIntervalNs,
                                     newest_->header.soundSpeed);
        }
        state_.scrollOffset = static_cast<int>(std::clamp<int64_t>(scroll, 0, INT32_MAX));
        state_.zoom = zoomCodeFromPercent(static_cast<float>(imageRows()) * 100.0f /
                                          static_cast<float>(newest_->sampleCount));
    }
    state_.columnsPerTrace = 1;
    state_.zoomChanged = state_.scrollChanged = state_.columnsChanged = true;
    state_.dragX = state_.dragY = -1;
}

void SubBottomEngine::startDrag(int x, int y) {
    state_.dragX = x;
    state_.dragY = y;
}

int64_t SubBottomEngine::largestTraceEnd() const {
    int64_t end = 0;
    const int columns = std::min({imageWidth(), kEndColumns, kMapSize});
    for (int c = 0; c < columns; ++c) {
        const SubBottomColumn* col = ringColumn(columnRecord(c));
        if (!col) continue;
        int64_t e = static_cast<int64_t>(col->startSample) + col->sampleCount;
        if (state_.absoluteDepth)
            e += depthInSamples(col->header.depth, col->sampleIntervalNs, col->header.soundSpeed);
        end = std::max(end, e);
    }
    if (newest_) {
        const double holds = imageRows() / zoomFactor(state_.zoom);
        if (newest_->sampleCount < holds) end += static_cast<int64_t>(holds - newest_->sampleCount);
    }
    return end;
}

void SubBottomEngine::dragZoom(int x1, int y1) {
    const int x0 = state_.dragX;
    const int y0 = state_.dragY;
    state_.dragX = state_.dragY = -1;
    if (!documentKnown_ || !newest_ || x0 < 0 || y0 < 0) return;
    const int rows = imageRows();
    const int dy = std::abs(y1 - y0);
    if (dy > kDragRows && rows > 0) {
        const double f = zoomFactor(state_.zoom);
        const int top = std::min(y0, y1);
        int64_t scroll = state_.scrollOffset + static_cast<int64_t>(top / f);
        state_.zoom = dragZoomCode(rows, state_.zoom, dy);
        const int64_t visible = static_cast<int64_t>(rows / zoomFactor(state_.zoom));
        scroll = std::min(scroll, largestTraceEnd() - visible);
        state_.scrollOffset = static_cast<int>(std::clamp<int64_t>(scroll, 0, INT32_MAX));
        state_.zoomChanged = state_.scrollChanged = true;
    }
    const int w = imageWidth();
    const int dx = std::abs(x1 - x0);
    if (x0 < w && x1 < w && x0 >= 0 && x1 >= 0 && dx > kDragColumns) {
        state_.columnsPerTrace =
            std::clamp(state_.columnsPerTrace * w / dx, 1, kMaxColumnsPerTrace);
        state_.columnsChanged = true;
    }
}

ScrollBarGeometry SubBottomEngine::scrollBar() const {
    ScrollBarGeometry g;
    g.page = imageRows();
    const int z = std::max(state_.zoom, 1);
    auto toPixels = [&](int64_t samples) {
        return z < 100 ? samples / z : samples * z / 100;
    };
    g.position = static_cast<int>(std::clamp<int64_t>(toPixels(state_.scrollOffset), 0, INT32_MAX));
    if (newest_) {
        g.maximum = static_cast<int>(std::clamp<int64_t>(toPixels(largestTraceEnd()), g.page, INT32_MAX));
    } else {
        g.maximum = g.page + 1;
    }
    return g;
}

int SubBottomEngine::scroll(ScrollCode code, int position) {
    const ScrollBarGeometry g = scrollBar();
    if (code == ScrollCode::Other) return g.position;
    const int p = steppedScrollPosition(code, g, position);
    const int z = std::max(state_.zoom, 1);
    const int64_t s = z < 100 ? static_cast<int64_t>(p) * z : p / pixelsPerSample(z);
    state_.scrollOffset = static_cast<int>(std::clamp<int64_t>(s, 0, INT32_MAX));
    state_.scrollChanged = true;
    return p;
}

void SubBottomEngine::updateCursorReadout(WaterfallDocumentState& doc) const {
    const SubBottomColumn* c = ringColumn(columnRecord(columnAt(state_.mouseX)));
    const int y = state_.mouseY;
    if (!c || y < 0 || y >= canvas_.height) {
        doc.cursorPingNumber = -1;
        doc.cursorDepth = -1;
        return;
    }
    doc.cursorPingNumber = static_cast<int32_t>(c->pingNumber());
    doc.cursorPositionX = c->header.longitudeOrX;
    doc.cursorPositionY = c->header.latitudeOrY;
    doc.cursorPositionUnits = c->header.coordinateUnits;
    double sample = state_.scrollOffset + y / zoomFactor(state_.zoom);
    if (state_.absoluteDepth) {
        sample -= static_cast<double>(
            depthInSamples(c->header.depth, c->sampleIntervalNs, state_.soundSpeed));
    }
    doc.cursorDepth = sample * state_.soundSpeed * (c->sampleIntervalNs * 1e-9) / 2.0;
}

}  // namespace qv
