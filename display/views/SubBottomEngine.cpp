/*
 * Turns each arriving sub-bottom trace into pixel columns at the right edge of the image, and can
 * rebuild the image from the stored traces. A trace passes from addTrace, which copies it, through
 * addColumn, which stores it and refits the geometry when due, to drawColumn, which paints it and
 * enters its ring index in the column map. Live drawing pushes the image left; a redraw walks back
 * from the newest trace through the same drawColumn. values_ and rows_ hold one resampled column
 * at a time and must be filled before a data column is painted.
 */
#include "display/views/SubBottomEngine.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "common/messages/PingValues.h"
#include "display/store/DisplayMessage.h"
#include "display/views/DisplayState.h"
#include "display/views/OutOfMemory.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

constexpr int kScaleEvery = 20;    // ring slots between scale redraws
constexpr int kEndColumns = 2000;  // visible columns looked at for the largest trace end
constexpr int kRecordExit = -901;

// Stays in 0 .. m - 1 for a negative a, which the map needs when it counts back past slot 0:
// mod(-1, 5000) is 4999.
int mod(int a, int m) {
    return ((a % m) + m) % m;
}

// Width of a mark number label by its digit count.
int labelWidth(int32_t mark) {
    static constexpr int kWidths[] = {10, 19, 28, 37, 46, 55, 60};
    const size_t digits = std::to_string(mark).size();
    return kWidths[std::min(digits, std::size(kWidths)) - 1];
}

}  // namespace

SubBottomEngine::SubBottomEngine() {
    palette_ = defaultPalette();
}

SubBottomEngine::~SubBottomEngine() = default;

WaterfallPalette SubBottomEngine::defaultPalette() {
    WaterfallPalette p;
    for (int i = 0; i < 256; ++i) p.image[static_cast<size_t>(i)] = rgb(255 - i, 255 - i, 255 - i);
    return p;
}

void SubBottomEngine::canvasChanged() {
    values_.assign(static_cast<size_t>(std::max(canvas_.height, 0)), 0);
    // The data columns scroll as a ring; the scale strip right of them stays put.
    canvas_.ring = WaterfallCanvas::Ring::Columns;
    canvas_.ringColumns = imageWidth();
    canvas_.origin = 0;
}

int SubBottomEngine::imageWidth() const {
    return std::max(canvas_.width - kStripWidth - 1, 0);
}

int SubBottomEngine::imageRows() const {
    return std::max(canvas_.height - 1, 0);
}

int SubBottomEngine::columnAt(int x) const {
    // With 800 data columns, x 799 gives 0 and x 0 gives 799; x 800 already lies in the strip and
    // gives -1.
    const int c = imageWidth() - 1 - x;
    if (x < 0 || c < 0) return -1;
    return c;
}

SubBottomEngine::ColumnSpan SubBottomEngine::mapEntry(int entry) const {
    if (entry < 0 || entry >= kMapSize) return {};
    return map_[static_cast<size_t>(entry)];
}

int SubBottomEngine::columnRecord(int c) const {
    if (c < 0 || c >= kMapSize) return -1;
    // mapWrite_ is the next slot to write, so the newest column is one before it and older ones
    // lie further back, wrapping at slot 0.
    return map_[static_cast<size_t>(mod(mapWrite_ - 1 - c, kMapSize))].first;
}

int64_t SubBottomEngine::firstSample(const SubBottomColumn& column) const {
    // Negative when the trace starts below the top row: scroll offset 100 and start sample 300
    // give -200, so row 0 lies 200 samples above the first one.
    int64_t s = static_cast<int64_t>(state_.scrollOffset) - column.startSample;
    // The depth at the header's sound speed, as the sub-bottom waveform beside it takes it.
    if (state_.absoluteDepth)
        s -= depthInSamples(column.header.depth, column.sampleIntervalNs, column.header.soundSpeed);
    return s;
}

double SubBottomEngine::unitsPerSampleNow() const {
    const SubBottomColumn* newest = ring_.newest();
    const double interval = newest ? newest->sampleIntervalNs : 64000.0;
    return unitsPerSample(state_.units, state_.soundSpeed, interval);
}

// A record with no samples or display values, or a failed allocation, returns the empty result and
// leaves the ring, the map and the image as they were.
SubBottomEngine::TraceResult SubBottomEngine::addTrace(const DisplayMessage& record,
                                                       const DisplayState& doc) {
    TraceResult result;
    const uint32_t n = record.header.fullSampleCount();
    if (n == 0 || !record.trace || record.sampleCount <= 0) return result;
    std::unique_ptr<SubBottomColumn> c = newOrExit<SubBottomColumn>(kRecordExit);
    if (!c) return result;
    c->samples =
        copyOrExit(record.trace.get(), static_cast<size_t>(record.sampleCount), kRecordExit);
    if (!c->samples) return result;
    c->side = record.side;
    // The display values hold sampleCount bytes whatever the header says.
    c->sampleCount = std::min(n, static_cast<uint32_t>(record.sampleCount));
    c->startSample = startSampleOf(record.header);
    c->sampleIntervalNs = record.header.sampleInterval;
    c->bottomColourFlag = record.altitudeSource == 2 ? doc.bottomIndicatorColour : 0;
    c->bottomMarker = doc.bottomIndicator;
    c->bottomMarkerOffset = doc.bottomIndicatorOffset;
    // The bottom sample counts from the first sample of the ping, as the start offset does;
    // one beyond the end of the trace is none.
    const int64_t traceEnd = int64_t{c->startSample} + c->sampleCount;
    c->bottomSample = record.bottomSample >= 0 && record.bottomSample < traceEnd ? record.bottomSample : 0;
    c->heaveIndicator = doc.heaveIndicator;
    c->heaveIndicatorOffset = doc.heaveIndicatorOffset;
    c->heaveShift = record.heaveShift;
    c->markNumber = record.markNumber;
    c->header = record.header;

    // Compared before addColumn, which makes this trace the newest. A change of side, the break
    // mark or a ping number that goes back sets the break; a repeated ping number does not.
    const SubBottomColumn* newest = ring_.newest();
    if (newest && (newest->side != c->side || c->markNumber == kBreakMark ||
                   c->pingNumber() < newest->pingNumber())) {
        c->breakFlag = 1;
    }
    const int count = static_cast<int>(c->sampleCount);
    if (c->side != state_.selector || c->startSample != lastStart_ || count != lastCount_)
        result.annotation = true;
    lastStart_ = c->startSample;
    lastCount_ = count;
    const int fittedBefore = refit_.fitted();
    if (addColumn(std::move(c), doc.multiPingAlgorithm == 1)) result.annotation = true;
    result.refit = refit_.fitted() != fittedBefore;
    if (result.refit) result.annotation = true;
    result.drawn = true;
    return result;
}

bool SubBottomEngine::addColumn(std::unique_ptr<SubBottomColumn> column, bool multiPing) {
    if (!column) return false;
    countTrace();
    const int index = ring_.add(std::move(column));
    const SubBottomColumn& c = *ring_.at(index);
    const bool scale = state_.units != 1 && index % kScaleEvery == 0;
    // Fitted before drawing, so that the new trace already appears in the new geometry; columns
    // drawn earlier keep the old one until a redraw.
    if (refit_.step(static_cast<int>(c.sampleCount), multiPing)) fitGeometry();
    drawColumn(c, index, imageWidth() - 1, Mode::Live);
    return scale;
}

// Live columns are appended and advance mapWrite_. A redraw runs from newest to oldest, so it
// fills slots backwards and leaves mapWrite_ alone: with mapWrite_ at 10, its first columns go to
// 9, 8 and 7.
void SubBottomEngine::enter(int ringIndex, Mode mode) {
    const ColumnSpan e{ringIndex, ringIndex};
    if (mode == Mode::Live) {
        map_[static_cast<size_t>(mapWrite_)] = e;
        mapWrite_ = (mapWrite_ + 1) % kMapSize;
    } else if (redrawEntry_ >= 0) {
        map_[static_cast<size_t>(mod(mapWrite_ - 1 - redrawEntry_, kMapSize))] = e;
        ++redrawEntry_;
    }
}

// A mark needs both more than a full period and more than 5 pings since the last one. In a redraw
// time and ping numbers run backwards, so both comparisons are turned round.
bool SubBottomEngine::markDue(const SubBottomColumn& c, Mode mode) {
    const uint32_t t = c.timeOfDay();
    if (!state_.marks || t == marks_.time) return false;
    // Time marks need no speed; distance marks need a towing speed.
    if (state_.units != 1 && c.header.speed <= 0) return false;
    // Tenths of a knot, plus hundredths from the low four bits: speed 45 and bits 7 give 4.57
    // knots.
    const double knots = c.header.speed / 10.0 + (c.header.fractionBits2 & 0xF) / 100.0;
    const double period = markPeriodMs(state_.units, state_.markInterval, knots);
    // Unsigned, so in live drawing a time of day that restarts at midnight gives a very large
    // elapsed time, not a negative one.
    const uint32_t elapsed = mode == Mode::Live ? t - marks_.time : marks_.time - t;
    if (!(elapsed > period)) return false;
    marks_.time = t;
    const int64_t ping = c.pingNumber();
    const int64_t last = marks_.ping;
    const bool advanced = mode == Mode::Live ? ping > last + 5 : ping < last - 5;
    if (advanced) marks_.ping = c.pingNumber();
    return advanced;
}

void SubBottomEngine::scrollLeft(int columns) {
    const int w = imageWidth();
    if (!canvas_.bits || columns <= 0 || w <= 0) return;
    canvas_.scrollRing(columns);
}

// Break, mark and break-end columns are one colour over the full height. A data column shows what
// drawColumn left in values_ and rows_, then gets range lines, bottom and heave marker in that
// order, a later one covering an earlier one on the same row.
void SubBottomEngine::paintKind(Kind kind, const SubBottomColumn& c, int x) {
    if (!canvas_.bits || x < 0 || x >= imageWidth()) return;
    const int H = canvas_.height;
    // The column as the ring stores it; rows stay in place.
    const int px = canvas_.physicalColumn(x);
    if (kind != Kind::Data) {
        const uint32_t colour = kind == Kind::BreakEnd ? kBreakEndColour : kMarkColour;
        for (int y = 0; y < H; ++y) canvas_.row(y)[px] = colour;
        return;
    }
    const int rows = imageRows();
    const uint32_t background = palette_.background[0];
    for (int y = 0; y <= rows_.lastData && y < rows; ++y)
        canvas_.row(y)[px] = palette_.image[values_[static_cast<size_t>(y)]];
    // Rows above the first sample (or all of them when no row has samples) in the background.
    const int above = rows_.firstData < 0 ? rows : rows_.firstData;
    for (int y = 0; y < above && y < rows; ++y) canvas_.row(y)[px] = background;

    const double f = zoomFactor(state_.zoom);
    // The row is checked before it becomes a whole number: a marker offset or a ping's heave
    // may put it far outside any int.
    auto pixel = [&](double row, uint32_t colour) {
        if (row >= 0 && row < rows) canvas_.row(static_cast<int>(row))[px] = colour;
    };
    if (state_.rangeLines && c.sampleIntervalNs > 0) {
        const double perSample = unitsPerSample(state_.units, state_.soundSpeed, c.sampleIntervalNs);
        const double interval = state_.rangeInterval;
        // Pixels between lines. At 0.05 units a sample, an interval of 25 spans 500 samples: 50
        // pixels at zoom factor 0.1, but only 5 at 0.01, where the lines are left out.
        const double spacing = interval / perSample * f;
        if (interval > 0 && spacing > 10) {
            const double top = state_.scrollOffset * perSample;
            // Starts at the first multiple strictly beyond the top: with interval 25, a top of 60
            // gives 3 * 25 = 75, and so does a top of exactly 50.
            for (double v = (std::floor(top / interval) + 1) * interval;; v += interval) {
                const double row = (v - top) / perSample * f;
                if (row >= rows) break;
                pixel(row, kMarkColour);
            }
        }
    }
    // Row 0 shows sample firstSample() of the trace, i.e. firstSample() + start offset of the ping.
    const double s0 = static_cast<double>(firstSample(c)) + c.startSample;
    // Bottom sample 1200, s0 200, factor 0.5 and offset 3 give row 1000 * 0.5 - 3 = 497; a
    // positive offset moves the marker up.
    double bottomRow = (c.bottomSample - s0) * f - c.bottomMarkerOffset;
    // A bottom of 0 is none (not found, or outside the trace), as on the waveform.
    if (c.bottomMarker && c.bottomSample > 0) pixel(bottomRow, c.bottomColourFlag ? kTrackedBottom : kBottomColour);
    if (c.heaveIndicator) {
        // With the bottom above the image, the heave marker is measured from row 10 instead, so
        // that the shift can still show near the top.
        if (bottomRow < 0) bottomRow = 10;
        pixel(bottomRow + c.heaveShift * f - c.heaveIndicatorOffset, kHeaveColour);
    }
}

// Labels a mark number when it differs from the last one labelled. Must run between fillColumnRows
// and the painting: it overwrites the top tenth of values_ with bands of 6 rows and widens rows_
// so that paintKind shows them.
void SubBottomEngine::label(const SubBottomColumn& c, int x, Mode mode) {
    const int32_t mark = c.markNumber;
    if (mark == marks_.lastAnnotated || mark == 0 ||
        mark >= static_cast<int32_t>(kMarkNumberWrapLimit))
        return;
    marks_.lastAnnotated = mark;
    const int rows = imageRows();
    for (int y = 0; y < rows / 10 && y < static_cast<int>(values_.size()); ++y)
        values_[static_cast<size_t>(y)] = (y / 6) % 2 ? 255 : 0;
    rows_.lastData = std::max(rows_.lastData, rows / 10 - 1);
    if (rows_.firstData < 0 || rows_.firstData > 0) rows_.firstData = 0;
    const std::string text(c.header.annotationText().substr(0, 23));
    if (mode == Mode::Live) {
        writeLabel(mark, text, x);
    } else if (static_cast<int>(redrawLabels_.size()) < kMaxRedrawLabels) {
        // Held back until redrawColumns has painted its columns; beyond kMaxRedrawLabels the bands
        // are still drawn but the text is dropped.
        redrawLabels_.push_back({mark, text, x});
    }
}

void SubBottomEngine::writeLabel(int32_t mark, const std::string& text, int x) {
    if (!textSink_) return;
    // Written where it fits, ending at the column.
    const int width = labelWidth(mark);
    if (x - width >= 0) textSink_(std::to_string(mark), x - width, 0);
    const int textWidth = static_cast<int>(text.size()) * 9 + 4;
    if (!text.empty() && x - textWidth >= 0) textSink_(text, x - textWidth, 22);
}

// Returns the number of columns the trace takes, by which redrawColumns steps left to the next
// older trace.
int SubBottomEngine::drawColumn(const SubBottomColumn& c, int ringIndex, int x, Mode mode) {
    // The columns of this trace from left (older) to right.
    std::vector<Kind> kinds;
    if (c.breakFlag) {
        kinds.push_back(Kind::Break);
        // A break restarts the mark interval at this trace. As the stored time now equals the
        // trace's own, markDue gives no mark beside the break.
        marks_.time = c.timeOfDay();
        marks_.ping = c.pingNumber();
    }
    if (markDue(c, mode)) kinds.push_back(Kind::Mark);
    const int rows = imageRows();
    const bool data = c.sampleCount > 0 && c.samples && x >= 0 && x < imageWidth() &&
                      state_.columnsPerTrace > 0;
    if (data) {
        rows_ = fillColumnRows(c.samples.get(), c.sampleCount, firstSample(c), state_.zoom, rows,
                               values_.data());
        label(c, x, mode);
        for (int k = 0; k < state_.columnsPerTrace; ++k) kinds.push_back(Kind::Data);
    }
    if (c.breakFlag) kinds.push_back(Kind::BreakEnd);

    if (mode == Mode::Live) {
        size_t i = 0;
        while (i < kinds.size()) {
            if (kinds[i] == Kind::Data) {
                const int n = state_.columnsPerTrace;
                // Room is made for the whole group at once, then filled from the right edge
                // leftwards, with a map entry for each column so that the cursor finds the trace
                // across its full width.
                scrollLeft(n);
                for (int k = 0; k < n; ++k) {
                    paintKind(Kind::Data, c, x - k);
                    enter(ringIndex, mode);
                }
                i += static_cast<size_t>(n);
            } else {
                scrollLeft(1);
                paintKind(kinds[i], c, x);
                enter(ringIndex, mode);
                ++i;
            }
        }
    } else {
        // The list runs left to right, so it is taken from its end while the position moves left.
        // Columns past the left edge are not painted but still enter the map.
        int at = x;
        for (auto it = kinds.rbegin(); it != kinds.rend(); ++it, --at) {
            paintKind(*it, c, at);
            enter(ringIndex, mode);
        }
    }
    return static_cast<int>(kinds.size());
}

void SubBottomEngine::fillBackground() {
    if (!canvas_.bits) return;
    for (int y = 0; y < canvas_.height; ++y)
        std::fill_n(canvas_.row(y), canvas_.width, WaterfallPalette::kBackground);
}

void SubBottomEngine::redrawColumns() {
    map_.fill(ColumnSpan{});
    redrawEntry_ = 0;
    redrawLabels_.clear();
    // Live drawing uses the same mark state. The walk back changes it, so it is restored at the
    // end; otherwise the next live trace would measure its interval from an old trace.
    const MarkState live = marks_;
    marks_.lastAnnotated = 0;
    const int cpt = std::max(state_.columnsPerTrace, 1);
    int x = imageWidth() - 1;
    for (int k = 0; k < std::min(kRingSize, canvas_.width); ++k) {
        if (x + 1 < cpt) break;
        const int index = ring_.back(k);
        const SubBottomColumn* c = ring_.at(index);
        if (!c) break;
        x -= drawColumn(*c, index, x, Mode::Redraw);
    }
    // Labels last, so that they lie on top of the columns drawn after them.
    for (const PendingLabel& l : redrawLabels_) writeLabel(l.mark, l.text, l.x);
    redrawLabels_.clear();
    redrawEntry_ = -1;
    marks_ = live;
}

void SubBottomEngine::fitGeometry() {
    const SubBottomColumn* newest = ring_.newest();
    if (!newest || newest->sampleCount == 0) {
        state_.scrollOffset = 0;
        state_.zoom = 100;
    } else {
        int64_t scroll = newest->startSample;
        if (state_.absoluteDepth) {
            scroll += depthInSamples(newest->header.depth, newest->sampleIntervalNs,
                                     newest->header.soundSpeed);
        }
        state_.scrollOffset = static_cast<int>(std::clamp<int64_t>(scroll, 0, INT32_MAX));
        // 500 rows for 2000 samples are 25 percent, that is four samples to a pixel.
        state_.zoom = zoomCodeFromPercent(static_cast<float>(imageRows()) * 100.0f /
                                          static_cast<float>(newest->sampleCount));
    }
    state_.columnsPerTrace = 1;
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
    if (const SubBottomColumn* newest = ring_.newest()) {
        const double holds = imageRows() / zoomFactor(state_.zoom);
        // 600 rows at factor 0.5 hold 1200 samples, so a newest trace of 1000 adds 200. Without
        // this room, scrolling could not bring the first sample of a short trace to the top row.
        if (newest->sampleCount < holds) end += static_cast<int64_t>(holds - newest->sampleCount);
    }
    return end;
}

}  // namespace qv
