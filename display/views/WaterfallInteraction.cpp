// The settings exchange with the display document, fitting, drag zoom, scrolling and the
// cursor readout of a side-scan waterfall.

#include "display/views/WaterfallInteraction.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "display/views/DisplayState.h"
#include "display/views/WaterfallEngine.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr int kBandHeight = WaterfallEngine::kBandHeight;

}  // namespace

// Exchanges settings both ways: what the operator changed here, flagged in pending_, goes out to
// the document, and what is not flagged comes in from it. Returns whether the image must be
// redrawn; bandChanged tells whether the annotation band must be too.
template <>
bool WaterfallInteraction::syncSettings(DisplayState& doc, bool& bandChanged) {
    bandChanged = false;
    WaterfallViewState& v = engine_.state();
    if (v.channel < 0 || v.channel >= DisplayState::kViewChannels) return false;
    WaterfallChannelSettings& c = doc.channels[static_cast<size_t>(v.channel)];
    const size_t mine = static_cast<size_t>(v.side);
    const size_t other = 1 - mine;
    const bool linked = c.linked != 0;
    bool redraw = false;

    // A change made here is announced once through the channel's counter; otherwise a counter
    // above the last one seen means a linked view changed, and this one redraws.
    if (pending_.viewChanged) {
        pending_.viewChanged = false;
        if (linked) ++c.viewChangeCounter;
    } else if (c.viewChangeCounter > pending_.lastViewChange) {
        pending_.lastViewChange = c.viewChangeCounter;
        redraw = true;
    }

    // Null for unlinked sides, so the exchanges below get no second slot.
    auto partner = [&](auto& perSide) { return linked ? &perSide[other] : nullptr; };
    redraw |= exchangeSetting(pending_.zoom, v.zoom, c.zoom[mine], partner(c.zoom));
    // Tested before the rowsPerLine exchange, which is handed the same alongTrack flag.
    if (pending_.alongTrack && pending_.dragFinished) {
        pending_.dragFinished = false;
        c.dragFinished[other] = 1;
    }
    redraw |= exchangeSetting(pending_.alongTrack, v.rowsPerLine, c.rowsPerLine[mine],
                              partner(c.rowsPerLine));
    if (c.dragFinished[mine]) {
        c.dragFinished[mine] = 0;
        forgetDrag();
    }
    if (pending_.scroll) {
        redraw |= exchangeSetting(pending_.scroll, v.scrollOffset, c.scrollOffset[mine],
                                  partner(c.scrollOffset));
        // A negative offset in the document is taken as 0, so the view never starts before the
        // first sample.
        bandChanged = true;
    } else if (takeSetting(v.scrollOffset, std::max(c.scrollOffset[mine], 0))) {
        redraw = bandChanged = true;
    }
    // Offset and scale travel as a pair, since together they define the range shown; one without
    // the other would show a range nobody chose.
    if (pending_.ground) {
        pending_.ground = false;
        c.groundOffset[mine] = v.groundOffset;
        c.groundScale[mine] = v.groundScale;
        if (linked) {
            c.groundOffset[other] = v.groundOffset;
            c.groundScale[other] = v.groundScale;
        }
        redraw = bandChanged = true;
    } else if (c.groundOffset[mine] != v.groundOffset || c.groundScale[mine] != v.groundScale) {
        v.groundOffset = c.groundOffset[mine];
        v.groundScale = c.groundScale[mine];
        redraw = bandChanged = true;
    }

    redraw |= takeSetting(v.pixelDisplay, c.pixelDisplay);
    redraw |= takeSetting(v.speedCorrect, c.speedCorrect != 0);
    redraw |= takeSetting(v.distanceMarks, c.horizontalGridOn != 0);
    redraw |= takeSetting(v.rangeGrid, c.verticalGridOn != 0);
    if (takeSetting(v.units, c.units)) redraw = bandChanged = true;
    if (takeSetting(v.soundSpeed, doc.waterSoundSpeed)) redraw = bandChanged = true;
    // The interval is taken even while the marks are off, so it is current when they come on; only
    // the redraw depends on them. The on/off switch was read above, so the test sees its new
    // state.
    if (takeSetting(v.distanceInterval, c.horizontalGrid) && v.distanceMarks) redraw = true;
    if (takeSetting(v.gridInterval, c.verticalGrid) && v.rangeGrid) redraw = true;

    if ((c.slantRange != 0) != v.groundDisplay) {
        v.groundDisplay = c.slantRange != 0;
        // A refit whose geometry goes to the document, without counting as a fit of this
        // view: no view change, no finished drag.
        engine_.fitGeometry();
        // The flags are set after the exchanges above, so the fitted values reach the document at
        // the next call instead of being overwritten by its older ones.
        pending_.zoom = pending_.scroll = pending_.alongTrack = pending_.ground = true;
        redraw = bandChanged = true;
    }
    return redraw;
}

// Fits the view to the rectangle between the drag's start and (x1, y1). Only the view state
// changes here; the pending flags carry the result to the document at the next syncSettings.
template <>
void WaterfallInteraction::dragZoom(int x1, int y1) {
    const WaterfallLine* newest = engine_.newestLine();
    if (!documentKnown_ || !newest || drag_.x < 0 || drag_.y < 0) return;
    WaterfallViewState& v = engine_.state();
    const int W = engine_.canvas().width;
    const int H = engine_.canvas().height;
    if (W <= 0) return;
    const bool starboard = v.side == 1;
    // Counted from the nadir edge, which is the left one for starboard and the right one
    // otherwise. With W = 800 on the port side, a drag from 700 to 500 becomes 100 to 300.
    const int a = starboard ? drag_.x : W - drag_.x;
    const int b = starboard ? x1 : W - x1;
    const int left = std::min(a, b);
    const int right = std::max(a, b);
    const WaterfallLine& line = *newest;
    const double m = line.metresPerSample(v.soundSpeed);
    const int n = static_cast<int>(line.sampleCount);

    if (v.groundDisplay) {
        const double scale = v.groundScale;
        const int oldOffset = v.groundOffset;
        // Metres from the sound speed and the scale: whole numbers through the saturating
        // conversion, whatever a ping or a drag made of them.
        int offset = saturatingInt<int>(oldOffset + std::trunc(left * scale + 0.9));
        int rightEnd = saturatingInt<int>(right * scale + oldOffset + 0.9);
        const int R = saturatingInt<int>(groundSpanSamples(line) * m + 0.9);
        // Keeps the start at least 4 m short of the line's far end: with R = 50 a start of 48
        // becomes 46.
        if (offset > R - 4) {
            offset = std::max(R - 4, 0);
            rightEnd = R;
        }
        v.groundOffset = offset;
        // At least 5 m stay across the window, so the scale cannot reach 0, by which scrollBar
        // divides. An offset of 20 with an end of 22 and W = 500 gives 5 / 500 = 0.01. The sum is
        // 64-bit because the offset may be near the int limit.
        v.groundScale = (static_cast<double>(std::max<int64_t>(rightEnd, int64_t{offset} + 5)) - offset) / W;
        pending_.ground = true;
    } else {
        // Below 100 the zoom code is samples per pixel (at 4, pixel 50 is sample 200); from 100 up
        // it is a percentage, with pixelsPerSample giving the factor.
        const int z = std::max(v.zoom, 1);
        // The scroll offset counts samples of the trace; the window's start sample is not
        // part of it (the scale adds it back).
        const double firstSample = z < 100 ? static_cast<double>(left) * z
                                           : left / static_cast<double>(pixelsPerSample(z));
        const double span = z < 100 ? static_cast<double>(right - left) * z
                                    : (right - left) / static_cast<double>(pixelsPerSample(z));
        v.scrollOffset = saturatingInt<int>(v.scrollOffset + firstSample);
        if (span > 0) {
            // A window of 800 pixels over 400 samples gives 200 percent. From 1500 up, or for a
            // drag without width, the zoom stays and only the offset moves.
            const double percent = W * 100.0 / span;
            if (percent < 1500) v.zoom = zoomCodeFromPercent(static_cast<float>(percent));
        }
        const int nz = std::max(v.zoom, 1);
        // Uses the new zoom, so it must follow the change above. The last sample may come no
        // nearer to the nadir edge than mid-window: 4000 samples at code 4 and W = 800 allow an
        // offset up to 2400.
        const double limit = nz < 100 ? n - (W / 2.0) * nz : n - (100.0 / nz) * W / 2.0;
        v.scrollOffset = std::max(0, std::min(v.scrollOffset, saturatingInt<int>(limit)));
        pending_.zoom = pending_.scroll = true;
    }

    // The along-track zoom needs both ends below the band. A drag over 100 of 600 rows multiplies
    // rowsPerLine by 6, up to 8; one taller than the image resets it to 1, and a very flat one
    // leaves it, apart from the cap.
    if (drag_.y >= kBandHeight && y1 >= kBandHeight) {
        const int dy = std::abs(y1 - drag_.y);
        int rows = v.rowsPerLine;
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
        v.rowsPerLine = std::max(rows, 1);
    }
    if (v.speedCorrect) v.rowsPerLine = 1;
    pending_.alongTrack = true;
    pending_.dragFinished = true;
    localViewChange();
    forgetDrag();
}

template <>
ScrollBarGeometry WaterfallInteraction::scrollBar() const {
    const WaterfallViewState& v = engine_.state();
    const WaterfallLine* newest = engine_.newestLine();
    const int W = engine_.canvas().width;
    ScrollBarGeometry g;
    g.page = W;
    const int64_t n = engine_.lastSampleCount();
    const bool starboard = v.side == 1;
    double maximum = W + 1;
    double position = 0;
    if (n > 0) {
        if (v.groundDisplay) {
            if (newest && v.groundScale != 0) {
                const double scale = v.groundScale;
                const double b = newest->bottomSample < n ? newest->bottomSample : 0;
                // Slant samples become ground samples by Pythagoras: 5000 samples with the bottom
                // at 3000 give 4000. A bottom at or past the end counts as 0.
                maximum = std::sqrt(std::max(static_cast<double>(n * n) - b * b, 0.0)) *
                          newest->metresPerSample(v.soundSpeed) / scale;
                // The port side is mirrored, so offset 0 rests at the bar's right end.
                position = starboard ? v.groundOffset / scale
                                     : maximum - v.groundOffset / scale - (W - 1);
            }
        } else {
            const int z = std::max(v.zoom, 1);
            const int64_t scroll = v.scrollOffset;
            // Whole pixels, as the scroll bar counts them.
            int64_t whole = 0;
            int64_t at = 0;
            if (z < 100) {
                whole = n / z;
                if (starboard) {
                    at = scroll / z;
                } else {
                    // With 4000 samples at code 4, W = 800 and offset 0 this is 201, the highest
                    // position. An offset past the end of a shorter line gives 0.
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
    // The ground range's metres become pixels of the bar through the saturating conversion.
    g.maximum = saturatingInt<int>(std::max(maximum, static_cast<double>(g.page)));
    // The last position that still shows a full page; the subtraction is done in double so it
    // cannot overflow.
    const int top = std::max(saturatingInt<int>(static_cast<double>(g.maximum) - g.page + 1), 0);
    g.position = std::clamp(saturatingInt<int>(position), 0, top);
    return g;
}

// The inverse of scrollBar: a bar position becomes an offset in metres or samples, mirrored for
// port. ScrollCode::Other changes nothing.
template <>
int WaterfallInteraction::scroll(ScrollCode code, int position) {
    WaterfallViewState& v = engine_.state();
    const ScrollBarGeometry g = scrollBar();
    if (code == ScrollCode::Other) return g.position;
    const int p = steppedScrollPosition(code, g, position);
    const bool starboard = v.side == 1;
    if (v.groundDisplay) {
        const double scale = v.groundScale;
        const int old = v.groundOffset;
        int offset = starboard ? saturatingInt<int>(p * scale + 0.5)
                               : saturatingInt<int>((static_cast<double>(g.maximum) - g.page - p + 1) * scale);
        // At a fine scale a step can be less than a metre and leave the whole-metre offset where
        // it was; a line or page step then moves it by one metre, so the view cannot stick.
        if (offset == old) {
            const bool up = code == ScrollCode::LineUp || code == ScrollCode::PageUp;
            const bool down = code == ScrollCode::LineDown || code == ScrollCode::PageDown;
            if (up) offset = saturatingInt<int>(offset + (starboard ? -1.0 : 1.0));
            if (down) offset = saturatingInt<int>(offset + (starboard ? 1.0 : -1.0));
        }
        v.groundOffset = std::max(offset, 0);
        pending_.ground = true;
    } else {
        const int z = std::max(v.zoom, 1);
        const int64_t n = engine_.lastSampleCount();
        int64_t s = 0;
        if (starboard) {
            s = z < 100 ? static_cast<int64_t>(z) * p : p / pixelsPerSample(z);
        } else {
            s = z < 100 ? n - static_cast<int64_t>(g.page - 1 + p) * z
                        : n - (g.page - 1 + p) / pixelsPerSample(z);
        }
        // Clamped while still 64-bit, before the narrowing to int.
        v.scrollOffset = static_cast<int>(std::clamp<int64_t>(s, 0, std::numeric_limits<int>::max()));
        pending_.scroll = true;
    }
    return p;
}

// Puts the ping number under the mouse into the document, or -1 in the band and on rows without a
// line.
template <>
void WaterfallInteraction::updateCursorReadout(DisplayState& doc) const {
    const int y = mouse_.y;
    if (y >= kBandHeight) {
        const int index = engine_.rowLine(y - kBandHeight);
        if (index >= 0 && index < WaterfallEngine::kRingSize) {
            const WaterfallLine* line = engine_.ringLine(index);
            if (line) doc.cursorPingNumber = static_cast<int32_t>(line->pingNumber());
            return;
        }
    }
    doc.cursorPingNumber = -1;
}

// Must stay below the specialisations above, which have to be declared before the class is
// instantiated.
template class EngineInteraction<WaterfallEngine>;

}  // namespace qv
