// The settings exchange with the display document, fitting, drag zoom, scrolling and the
// cursor readout of WaterfallEngine.

#include <algorithm>
#include <cmath>

#include "display/views/WaterfallEngine.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

// Across-track extent of a line in metres: sqrt(n^2 - b^2) samples.
double groundSpan(const WaterfallLine& line) {
    const double n = line.sampleCount;
    const double b =
        line.bottomSample < static_cast<int32_t>(line.sampleCount) ? line.bottomSample : 0;
    return std::sqrt(std::max(n * n - b * b, 0.0));
}

// One per-side value: a local change goes to the document (both sides when linked),
// otherwise a different document value is taken. True when anything moved.
template <typename T>
bool exchange(bool& changed, T& local, T& mine, T& other, bool linked) {
    if (changed) {
        changed = false;
        mine = local;
        if (linked) other = local;
        return true;
    }
    if (mine != local) {
        local = mine;
        return true;
    }
    return false;
}

template <typename T>
bool take(T& local, T value) {
    if (local == value) return false;
    local = value;
    return true;
}

}  // namespace

void WaterfallEngine::localViewChange() {
    ++state_.lastViewChange;
    state_.viewChanged = true;
}

bool WaterfallEngine::syncSettings(WaterfallDocumentState& doc, bool& bandChanged) {
    bandChanged = false;
    if (state_.channel < 0 || state_.channel >= WaterfallDocumentState::kViewChannels) return false;
    WaterfallChannelSettings& c = doc.channels[static_cast<size_t>(state_.channel)];
    const size_t mine = static_cast<size_t>(state_.side);
    const size_t other = 1 - mine;
    const bool linked = c.linked != 0;
    bool redraw = false;

    if (state_.viewChanged) {
        state_.viewChanged = false;
        if (linked) ++c.viewChangeCounter;
    } else if (c.viewChangeCounter > state_.lastViewChange) {
        state_.lastViewChange = c.viewChangeCounter;
        redraw = true;
    }

    redraw |= exchange(state_.zoomChanged, state_.zoom, c.zoom[mine], c.zoom[other], linked);
    if (state_.rowsChanged) {
        if (state_.dragFinished) {
            state_.dragFinished = false;
            c.dragFinished[other] = 1;
        }
    }
    redraw |= exchange(state_.rowsChanged, state_.rowsPerLine, c.rowsPerLine[mine],
                       c.rowsPerLine[other], linked);
    if (c.dragFinished[mine]) {
        c.dragFinished[mine] = 0;
        state_.dragX = state_.dragY = -1;
    }
    if (state_.scrollChanged) {
        redraw |= exchange(state_.scrollChanged, state_.scrollOffset, c.scrollOffset[mine],
                           c.scrollOffset[other], linked);
        bandChanged = true;
    } else if (take(state_.scrollOffset, std::max(c.scrollOffset[mine], 0))) {
        redraw = bandChanged = true;
    }
    if (state_.groundChanged) {
        state_.groundChanged = false;
        c.groundOffset[mine] = state_.groundOffset;
        c.groundScale[mine] = state_.groundScale;
        if (linked) {
            c.groundOffset[other] = state_.groundOffset;
            c.groundScale[other] = state_.groundScale;
        }
        redraw = bandChanged = true;
    } else if (c.groundOffset[mine] != state_.groundOffset ||
               c.groundScale[mine] != state_.groundScale) {
        state_.groundOffset = c.groundOffset[mine];
        state_.groundScale = c.groundScale[mine];
        redraw = bandChanged = true;
    }

    redraw |= take(state_.pixelDisplay, static_cast<int>(c.pixelDisplay));
    redraw |= take(state_.speedCorrect, c.speedCorrect != 0);
    redraw |= take(state_.distanceMarks, c.horizontalGridOn != 0);
    redraw |= take(state_.rangeGrid, c.verticalGridOn != 0);
    if (take(state_.units, static_cast<int>(c.units))) redraw = bandChanged = true;
    if (take(state_.soundSpeed, doc.waterSoundSpeed)) redraw = bandChanged = true;
    if (take(state_.distanceInterval, static_cast<int>(c.horizontalGrid)) && state_.distanceMarks)
        redraw = true;
    if (take(state_.gridInterval, static_cast<int>(c.verticalGrid)) && state_.rangeGrid)
        redraw = true;

    if ((c.slantRange != 0) != state_.groundDisplay) {
        state_.groundDisplay = c.slantRange != 0;
        const int W = canvas_.width;
        if (newest_ && newest_->sampleCount > 0) {
            state_.zoom = zoomCodeFromPercent(static_cast<float>(W) * 100.0f /
                                              static_cast<float>(newest_->sampleCount));
            state_.groundOffset = 0;
            if (W > 0)
                state_.groundScale =
                    groundSpan(*newest_) * newest_->metresPerSample(state_.soundSpeed) / W;
        } else {
            state_.zoom = 100;
        }
        state_.scrollOffset = 0;
        state_.rowsPerLine = 1;
        state_.zoomChanged = state_.scrollChanged = state_.rowsChanged = state_.groundChanged =
            true;
        redraw = bandChanged = true;
    }
    return redraw;
}

void WaterfallEngine::fitToWindow() {
    const int W = canvas_.width;
    if (newest_ && newest_->sampleCount > 0) {
        state_.zoom = zoomCodeFromPercent(static_cast<float>(W) * 100.0f /
                                          static_cast<float>(newest_->sampleCount));
        state_.groundOffset = 0;
        if (W > 0)
            state_.groundScale =
                newest_->metresPerSample(state_.soundSpeed) * groundSpan(*newest_) / W;
    } else {
        state_.zoom = 100;
    }
    state_.scrollOffset = 0;
    state_.rowsPerLine = 1;
    state_.zoomChanged = state_.scrollChanged = state_.rowsChanged = state_.groundChanged = true;
    state_.dragFinished = true;
    localViewChange();
    state_.dragX = state_.dragY = -1;
}

void WaterfallEngine::startDrag(int x, int y) {
    state_.dragX = x;
    state_.dragY = y;
}

void WaterfallEngine::dragZoom(int x1, int y1) {
    if (!documentKnown_ || !newest_ || state_.dragX < 0 || state_.dragY < 0) return;
    const int W = canvas_.width;
    const int H = canvas_.height;
    if (W <= 0) return;
    const bool starboard = state_.side == 1;
    const int a = starboard ? state_.dragX : W - state_.dragX;
    const int b = starboard ? x1 : W - x1;
    const int left = std::min(a, b);
    const int right = std::max(a, b);
    const WaterfallLine& line = *newest_;
    const double m = line.metresPerSample(state_.soundSpeed);
    const int n = static_cast<int>(line.sampleCount);

    if (state_.groundDisplay) {
        const double scale = state_.groundScale;
        const int oldOffset = state_.groundOffset;
        int offset = oldOffset + static_cast<int>(std::trunc(left * scale + 0.9));
        int rightEnd = static_cast<int>(std::trunc(right * scale + oldOffset + 0.9));
        const int R = static_cast<int>(std::trunc(groundSpan(line) * m + 0.9));
        if (offset > R - 4) {
            offset = std::max(R - 4, 0);
            rightEnd = R;
        }
        state_.groundOffset = offset;
        state_.groundScale = static_cast<double>(std::max(rightEnd, offset + 5) - offset) / W;
        state_.groundChanged = true;
    } else {
        const int z = std::max(state_.zoom, 1);
        // The scroll offset counts samples of the trace; the window's start sample is not
        // part of it (the scale adds it back).
        const double firstSample = z < 100 ? static_cast<double>(left) * z
                                           : left / static_cast<double>(pixelsPerSample(z));
        const double span = z < 100 ? static_cast<double>(right - left) * z
                                    : (right - left) / static_cast<double>(pixelsPerSample(z));
        state_.scrollOffset += static_cast<int>(firstSample);
        if (span > 0) {
            const double percent = W * 100.0 / span;
            if (percent < 1500) state_.zoom = zoomCodeFromPercent(static_cast<float>(percent));
        }
        const int nz = std::max(state_.zoom, 1);
        const double limit = nz < 100 ? n - (W / 2.0) * nz : n - (100.0 / nz) * W / 2.0;
        state_.scrollOffset = std::max(0, std::min(state_.scrollOffset, static_cast<int>(limit)));
        state_.zoomChanged = state_.scrollChanged = true;
    }

    if (state_.dragY >= kBandHeight && y1 >= kBandHeight) {
        const int dy = std::abs(y1 - state_.dragY);
        int rows = state_.rowsPerLine;
        if (dy == 0) {
            rows = std::min(rows, 8);
        } else {
            const int d = H / dy;
            if (d == 0) {
                rows = 1;
            } else if (d <= 15) {
                rows = std::min(d * rows, 8);
            } else {
                rows = std::min(rows, 8);
            }
        }
        state_.rowsPerLine = std::max(rows, 1);
    }
    if (state_.speedCorrect) state_.rowsPerLine = 1;
    state_.rowsChanged = true;
    state_.dragFinished = true;
    localViewChange();
    state_.dragX = state_.dragY = -1;
}

ScrollBarGeometry WaterfallEngine::scrollBar() const {
    const int W = canvas_.width;
    ScrollBarGeometry g;
    g.page = W;
    const int64_t n = lastCount_;
    const bool starboard = state_.side == 1;
    double maximum = W + 1;
    double position = 0;
    if (n > 0) {
        if (state_.groundDisplay) {
            if (newest_ && state_.groundScale != 0) {
                const double scale = state_.groundScale;
                const double b = newest_->bottomSample < n ? newest_->bottomSample : 0;
                maximum = std::sqrt(std::max(static_cast<double>(n * n) - b * b, 0.0)) *
                          newest_->metresPerSample(state_.soundSpeed) / scale;
                position = starboard ? state_.groundOffset / scale
                                     : maximum - state_.groundOffset / scale - (W - 1);
            }
        } else {
            const int z = std::max(state_.zoom, 1);
            const int64_t scroll = state_.scrollOffset;
            // Whole pixels, as the scroll bar counts them.
            int64_t whole = 0;
            int64_t at = 0;
            if (z < 100) {
                whole = n / z;
                if (starboard) {
                    at = scroll / z;
                } else {
                    at = n < scroll ? 0 : (n - scroll) / z - W + 1;
                }
            } else {
                whole = n * z / 100;
                if (starboard) {
                    at = scroll * z / 100;
                } else {
                    at = n < scroll ? 0 : (n - scroll) * z / 100 - (W - 1);
                }
            }
            maximum = static_cast<double>(whole);
            position = static_cast<double>(at);
        }
    }
    g.maximum = static_cast<int>(std::max(maximum, static_cast<double>(g.page)));
    const int top = std::max(g.maximum - g.page + 1, 0);
    g.position = std::clamp(static_cast<int>(position), 0, top);
    return g;
}

int steppedScrollPosition(ScrollCode code, const ScrollBarGeometry& g, int position) {
    const int top = std::max(g.maximum - g.page + 1, 0);
    int p = g.position;
    switch (code) {
        case ScrollCode::LineUp:
            p -= g.page / 4;
            break;
        case ScrollCode::LineDown:
            p += g.page / 4;
            break;
        case ScrollCode::PageUp:
            p -= g.page;
            break;
        case ScrollCode::PageDown:
            p += g.page;
            break;
        case ScrollCode::ThumbPosition:
        case ScrollCode::ThumbTrack:
            p = position;
            break;
        case ScrollCode::Other:
            break;
    }
    return std::clamp(p, 0, top);
}

int WaterfallEngine::scroll(ScrollCode code, int position) {
    const ScrollBarGeometry g = scrollBar();
    if (code == ScrollCode::Other) return g.position;
    const int p = steppedScrollPosition(code, g, position);
    const bool starboard = state_.side == 1;
    if (state_.groundDisplay) {
        const double scale = state_.groundScale;
        const int old = state_.groundOffset;
        int offset = starboard ? static_cast<int>(std::trunc(p * scale + 0.5))
                               : static_cast<int>(std::trunc((g.maximum - g.page - p + 1) * scale));
        if (offset == old) {
            const bool up = code == ScrollCode::LineUp || code == ScrollCode::PageUp;
            const bool down = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            if (up) offset += starboard ? -1 : 1;
            if (down) offset += starboard ? 1 : -1;
        }
        state_.groundOffset = std::max(offset, 0);
        state_.groundChanged = true;
    } else {
        const int z = std::max(state_.zoom, 1);
        const int64_t n = lastCount_;
        int64_t s = 0;
        if (starboard) {
            s = z < 100 ? static_cast<int64_t>(z) * p : p / pixelsPerSample(z);
        } else {
            s = z < 100 ? n - static_cast<int64_t>(g.page - 1 + p) * z
                        : n - (g.page - 1 + p) / pixelsPerSample(z);
        }
        state_.scrollOffset = static_cast<int>(std::max<int64_t>(s, 0));
        state_.scrollChanged = true;
    }
    return p;
}

void WaterfallEngine::updateCursorReadout(WaterfallDocumentState& doc) const {
    const int y = state_.mouseY;
    if (y >= kBandHeight) {
        const int index = rowLine(y - kBandHeight);
        if (index >= 0 && index < kRingSize) {
            const WaterfallLine* line = ring_[static_cast<size_t>(index)].get();
            if (line) doc.cursorPingNumber = static_cast<int32_t>(line->pingNumber());
            return;
        }
    }
    doc.cursorPingNumber = -1;
}

}  // namespace qv
