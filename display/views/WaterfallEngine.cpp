/*
 * Turns ping records into waterfall lines, keeps them in a ring and draws them into the canvas,
 * the newest just under the band. addTrace prepares a line and decides on breaks and refits,
 * addLine stores it, place works out how many rows it gets, and drawLine scrolls, fills the
 * one-line buffer pixels_, colours it and adds the marks. The row map is kept in step, so that an
 * image row leads back to its ring lines. redrawLines sends the stored lines through the same
 * place and drawLine, newest first, with its own pacing. canvasChanged has to follow a change of
 * canvas size, as it sizes pixels_.
 */
#include "display/views/WaterfallEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "common/numeric/SaturatingInt.h"
#include "display/store/DisplayMessage.h"
#include "display/views/DisplayState.h"
#include "display/views/OutOfMemory.h"
#include "display/views/SampleReduction.h"
#include "display/views/ZoomCode.h"

namespace qv {

namespace {

// The first of the marks x, x + spacing, ... from the one just left of the canvas: a grid that
// starts far to the left (a large offset, a small scale) is not walked mark by mark.
double firstOnCanvas(double x, double spacing) {
    // The returned mark is still left of pixel 0, at most one spacing away: x = -25 with spacing
    // 10 skips two steps and gives -5.
    if (!(x < 0) || !(spacing > 0)) return x;
    return x + (std::ceil(-x / spacing) - 1) * spacing;
}

constexpr int kTileWidth = 423;
constexpr int kTileHeight = 112;
// Grid positions are quotients of decimal metres; this keeps 3 m / 0.03 m on pixel 100.
constexpr double kPixelSlack = 1e-6;

// The greyscale pattern tiled over an empty image: a dim woven texture, so that an image
// area no line has reached is told apart from a dark trace.
const std::vector<uint32_t>& backgroundTile() {
    static const std::vector<uint32_t> tile = [] {
        std::vector<uint32_t> t(static_cast<size_t>(kTileWidth) * kTileHeight);
        for (int y = 0; y < kTileHeight; ++y) {
            for (int x = 0; x < kTileWidth; ++x) {
                // Squares of 6 x 6 pixels alternate between 0 and 14 and the grain adds 0 to 8, so
                // the grey stays between 52 and 74.
                const int weave = (((x / 6) + (y / 6)) & 1) ? 14 : 0;
                const int grain = (x * 7 + y * 13) % 9;
                const int v = 52 + weave + grain;
                t[static_cast<size_t>(y) * kTileWidth + static_cast<size_t>(x)] = rgb(v, v, v);
            }
        }
        return t;
    }();
    return tile;
}

}  // namespace

// Speed correction: the row fraction carried between lines and the group of lines that
// together make less than one row, combined into one accumulator line.
struct WaterfallEngine::Pacing {
    // Rows earned by the lines so far but not drawn yet; below 1 after each line, the whole part
    // being taken off when rows are drawn.
    float fraction = 0;
    // Ring index of the line that opened the current group, -1 while no group is open.
    int groupFirst = -1;
    WaterfallLine acc;
    // Number of samples that both acc.samples and sums have room for; 0 makes the next non-empty
    // group allocate.
    uint32_t accCapacity = 0;
    std::vector<float> sums;
    int count = 0;
    uint32_t prevTime = 0;  // 0 = none
};

// The live pacing lasts as long as the engine, because a group may stay open from one trace to the
// next.
WaterfallEngine::WaterfallEngine() : live_(std::make_unique<Pacing>()) {}

// Defined here, where Pacing is a complete type, as the unique_ptr needs that to delete it.
WaterfallEngine::~WaterfallEngine() = default;

void WaterfallEngine::configure(int channel, int side, int kind) {
    if (channel < 0 || channel > 5) return;
    state_.channel = channel;
    // The remainder of a negative number is negative, so 2 is added before the second one: side -1
    // becomes 1.
    state_.side = ((side % 2) + 2) % 2;
    if (kind >= 2 && kind <= 5) state_.kind = kind;
}

void WaterfallEngine::canvasChanged() {
    // One value per canvas column. The fill functions index this buffer up to the canvas width
    // without checking its size.
    pixels_.assign(static_cast<size_t>(std::max(canvas_.width, 0)), 0);
    // The rows under the band scroll as a ring; the band stays put.
    canvas_.ringTop = canvas_.height > kBandHeight ? kBandHeight : 0;
    // An origin is only valid for the ring length it was made with, so a new size starts again at
    // 0.
    canvas_.origin = 0;
}

int WaterfallEngine::rowLine(int imageRow) const {
    if (imageRow < 0 || imageRow >= kRowMapSize) return -1;
    // Image row 0 is the entry written last, just before rowWrite_. With rowWrite_ = 0 that is
    // entry kRowMapSize - 1, hence the added kRowMapSize before the second remainder.
    const int e = ((rowWrite_ - 1 - imageRow) % kRowMapSize + kRowMapSize) % kRowMapSize;
    return rowMap_[static_cast<size_t>(e)].first;
}

WaterfallEngine::RowSpan WaterfallEngine::rowEntry(int entry) const {
    // Takes a position in the stored map, unlike rowLine, which counts from the newest row.
    if (entry < 0 || entry >= kRowMapSize) return {};
    const RowEntry& e = rowMap_[static_cast<size_t>(entry)];
    return {e.first, e.last};
}

WaterfallEngine::TraceResult WaterfallEngine::addTrace(const DisplayMessage& record,
                                                       const DisplayState& doc) {
    TraceResult result;
    std::unique_ptr<WaterfallLine> line = makeWaterfallLine(record);
    if (!line) return result;
    if (state_.surveyEdition) {
        line->bottomMarker = 1;
        line->bottomColourFlag = 1;
    } else {
        line->bottomMarker = doc.bottomIndicator ? 1 : 0;
        line->bottomColourFlag = record.altitudeSource == 2 ? 1 : 0;
    }
    line->bottomMarkerOffset = doc.bottomIndicatorOffset;

    const int side = line->side == 1 ? 1 : 0;
    // The side is taken over before the repeated-ping test, so even a dropped trace can ask for
    // the annotation to be drawn.
    if (side != state_.side) result.annotation = true;
    state_.side = side;
    // A repeated ping is dropped here, before it could become the newest line.
    if (static_cast<int64_t>(line->pingNumber()) == lastPing_) return result;
    const WaterfallLine* newest = ring_.newest();
    // A break is set when the side changes, the mark asks for one or the ping number falls back,
    // since the line then does not continue the one before.
    if (newest && (newest->side != line->side || line->markNumber == kBreakMark ||
                   newest->pingNumber() > line->pingNumber())) {
        line->breakFlag = 1;
    }

    const int n = static_cast<int>(line->sampleCount);
    bool refit = false;
    // A new sample count refits the view only after kSameCountLines traces in a row have it. A
    // different new count starts its own run at 1, and a trace with the fitted count clears the
    // run, so a few odd traces leave the geometry alone.
    if (n != lastCount_) {
        if (n == candidateCount_) {
            ++candidateRepeats_;
        } else {
            candidateCount_ = n;
            candidateRepeats_ = 1;
        }
        if (candidateRepeats_ >= kSameCountLines) {
            lastCount_ = n;
            candidateRepeats_ = 0;
            refit = true;
        }
    } else {
        candidateRepeats_ = 0;
    }

    // The refit is passed on instead of done here, because fitGeometry reads the newest line of
    // the ring and this one is not stored yet.
    addLine(std::move(line), refit);
    result.drawn = true;
    if (refit) {
        result.refit = true;
        result.annotation = true;
    }
    return result;
}

void WaterfallEngine::addLine(std::unique_ptr<WaterfallLine> line) {
    addLine(std::move(line), false);
}

void WaterfallEngine::addLine(std::unique_ptr<WaterfallLine> line, bool fitFirst) {
    if (!line) return;
    // Tested again because the public addLine gets here without passing through addTrace.
    if (static_cast<int64_t>(line->pingNumber()) == lastPing_) return;
    lastPing_ = line->pingNumber();
    countTrace();
    const int index = ring_.add(std::move(line));
    WaterfallLine& stored = *ring_.at(index);
    // After the line is stored, so that it sets the scale, and before it is drawn, so that it
    // already appears at that scale.
    if (fitFirst) fitGeometry();
    int row = kBandHeight;
    place(stored, index, *live_, Mode::Live, row);
}

void WaterfallEngine::fitGeometry() {
    const int W = canvas_.width;
    const WaterfallLine* newest = ring_.newest();
    if (newest && newest->sampleCount > 0) {
        // The whole line is to fill the width: 800 pixels for 3200 samples ask for 25 percent.
        state_.zoom = zoomCodeFromPercent(static_cast<float>(W) * 100.0f /
                                          static_cast<float>(newest->sampleCount));
        state_.groundOffset = 0;
        if (W > 0)
            state_.groundScale =
                newest->metresPerSample(state_.soundSpeed) * groundSpanSamples(*newest) / W;
    } else {
        // Without samples there is nothing to fit: the zoom goes to 100 and the ground geometry
        // keeps its values.
        state_.zoom = 100;
    }
    state_.scrollOffset = 0;
    state_.rowsPerLine = 1;
}

double WaterfallEngine::metresPerPixel(double m) const {
    // A zoom that is not positive gives 0, which callers test before dividing. Below 100 a pixel
    // covers z samples: z = 4 and 0.05 m per sample give 0.2 m.
    const int z = state_.zoom;
    if (z <= 0) return 0;
    if (z < 100) return z * m;
    return m / pixelsPerSample(z);
}

void WaterfallEngine::place(WaterfallLine& line, int ringIndex, Pacing& pc, Mode mode, int& row) {
    // Draws the line and enters the same number of rows in the map, with the break and
    // distance-mark rows counted in. Only a redraw moves row on; a live line is drawn at the top
    // each time.
    auto drawAndEnter = [&](const WaterfallLine& l, int rows, int first, int last) {
        bool mark = false;
        const int height = drawLine(l, rows, mode, row, mark);
        enterRows(first, last, (l.breakFlag ? 1 : 0) + (mark ? 1 : 0) + rows, mode);
        if (mode == Mode::Redraw) row += height;
    };

    if (!state_.speedCorrect) {
        drawAndEnter(line, std::clamp(state_.rowsPerLine, 1, 8), ringIndex, ringIndex);
    } else {
        const double v = lineSpeedKnots(line.header);
        double advance = 1;
        bool gap = false;
        if (pc.prevTime != 0) {
            // Live lines arrive oldest first and a redraw walks from the newest back, so the
            // operands swap to keep the elapsed time positive.
            const uint32_t dt = mode == Mode::Live ? line.timeOfDay() - pc.prevTime
                                                   : pc.prevTime - line.timeOfDay();
            const TravelStep step = travelled(dt, v);
            gap = step.gap;
            // A gap found walking back through the ring is the newer line's break, kept
            // in its flag since it was first drawn.
            if (gap && mode == Mode::Live) line.breakFlag = 1;
            const double perPixel = state_.groundDisplay
                                        ? state_.groundScale
                                        : metresPerPixel(line.metresPerSample(state_.soundSpeed));
            // Rows earned are the metres travelled divided by the metres one pixel covers across
            // the track, which gives both directions the same scale.
            advance = perPixel > 0 ? step.metres / perPixel : 0;
        }
        advance = std::clamp(advance, 0.04, 10.0);
        // Without a speed, or across a break, the distance means nothing and the line earns
        // exactly one row. A line with a break therefore closes an open group at once, and its
        // break is drawn without delay.
        if (line.header.speed == 0 || line.breakFlag || gap) advance = 1;
        // The carry keeps the long-run scale right: three lines of 0.4 rows reach 1.2, so the
        // third draws one row for the group and about 0.2 is left for the next.
        pc.fraction += static_cast<float>(advance);
        if (pc.groupFirst < 0) {
            if (pc.fraction >= 1) {
                const int rows = static_cast<int>(pc.fraction);
                pc.fraction -= static_cast<float>(rows);
                drawAndEnter(line, rows, ringIndex, ringIndex);
            } else {
                startGroup(pc, line, ringIndex);
            }
        } else {
            combine(pc, line);
            if (pc.fraction >= 1) {
                const int rows = static_cast<int>(pc.fraction);
                pc.fraction -= static_cast<float>(rows);
                // The drawn rows are entered under the whole group, from the line that opened it
                // to this one.
                drawAndEnter(pc.acc, rows, pc.groupFirst, ringIndex);
                pc.groupFirst = -1;
            }
        }
    }
    pc.prevTime = line.timeOfDay();
}

void WaterfallEngine::startGroup(Pacing& pc, const WaterfallLine& line, int ringIndex) {
    const uint32_t n = line.sampleCount;
    // The buffers are kept while the sample count stays the same. On a failed allocation the
    // capacity goes back to 0 and groupFirst stays -1, so no group counts as open without a
    // buffer.
    if (n != pc.accCapacity) {
        pc.acc.samples.reset(new (std::nothrow) uint8_t[n]);
        if (!pc.acc.samples) {
            exitOutOfMemory(-1702);
            pc.accCapacity = 0;
            return;
        }
        try {
            pc.sums.assign(n, 0.0f);
        } catch (const std::bad_alloc&) {
            exitOutOfMemory(-1703);
            pc.acc.samples.reset();
            pc.accCapacity = 0;
            return;
        }
        pc.accCapacity = n;
    }
    std::unique_ptr<uint8_t[]> buffer = std::move(pc.acc.samples);
    pc.acc.subsystem = line.subsystem;
    pc.acc.side = line.side;
    pc.acc.breakFlag = line.breakFlag;
    pc.acc.sampleCount = n;
    pc.acc.startSample = line.startSample;
    pc.acc.sampleIntervalNs = line.sampleIntervalNs;
    pc.acc.bottomColourFlag = line.bottomColourFlag;
    pc.acc.bottomMarker = line.bottomMarker;
    pc.acc.bottomMarkerOffset = line.bottomMarkerOffset;
    pc.acc.bottomSample = line.bottomSample;
    pc.acc.markNumber = line.markNumber;
    pc.acc.header = line.header;
    pc.acc.samples = std::move(buffer);
    std::memcpy(pc.acc.samples.get(), line.samples.get(), n);
    // The sums start as a copy of the first line, which is why count starts at 1.
    for (uint32_t i = 0; i < n; ++i) pc.sums[i] = line.samples[i];
    pc.count = 1;
    pc.groupFirst = ringIndex;
}

void WaterfallEngine::combine(Pacing& pc, const WaterfallLine& line) {
    pc.acc.header.millisecondsToday = line.header.millisecondsToday;
    // Time and break flag follow the line added last; a mark number is only replaced by another
    // non-zero one, so a mark inside the group is not lost.
    pc.acc.breakFlag = line.breakFlag;
    if (line.markNumber != 0) pc.acc.markNumber = line.markNumber;
    if (!pc.acc.samples) return;
    // Lines of a group may differ in length: only the common part is combined, and the rest keeps
    // what the group has so far.
    const uint32_t n = std::min(pc.acc.sampleCount, line.sampleCount);
    uint8_t* a = pc.acc.samples.get();
    const uint8_t* s = line.samples.get();
    ++pc.count;
    combineLine(a, pc.sums.data(), pc.count, s, n, sampleReduction(state_.pixelDisplay));
}

void WaterfallEngine::enterRows(int first, int last, int entries, Mode mode) {
    // Ring indexes are narrowed to 16 bits, so kRingSize has to stay within the range of int16_t.
    const RowEntry e{static_cast<int16_t>(first), static_cast<int16_t>(last)};
    for (int i = 0; i < entries; ++i) {
        if (mode == Mode::Live) {
            rowMap_[static_cast<size_t>(rowWrite_)] = e;
            rowWrite_ = (rowWrite_ + 1) % kRowMapSize;
        } else {
            // A redraw fills the map from its end down, as its lines come newest first; once entry
            // 0 is used, older rows are left out.
            if (redrawEntry_ < 0) return;
            rowMap_[static_cast<size_t>(redrawEntry_--)] = e;
        }
    }
}

bool WaterfallEngine::distanceMarkDue(const WaterfallLine& line, Mode mode) {
    const uint32_t t = line.timeOfDay();
    // No mark without a speed, or at the very time the interval started. A line with a break thus
    // gets no distance mark, because drawLine has just set marks_.time to that line's time.
    if (!state_.distanceMarks || t == marks_.time || line.header.speed <= 0) return false;
    const double period =
        markPeriodMs(state_.units, state_.distanceInterval, lineSpeedKnots(line.header));
    const uint32_t elapsed = mode == Mode::Live ? t - marks_.time : marks_.time - t;
    if (static_cast<double>(elapsed) <= std::trunc(period)) return false;
    // Read before it is overwritten. The interval restarts even when the mark is then refused for
    // lying 5 pings or fewer from the previous one.
    const int64_t previousPing = marks_.ping;
    marks_.time = t;
    marks_.ping = line.pingNumber();
    return std::llabs(static_cast<int64_t>(line.pingNumber()) - previousPing) > 5;
}

void WaterfallEngine::scrollDown(int rows) {
    if (!canvas_.bits || rows <= 0 || canvas_.height <= kBandHeight) return;
    // Only the ring origin moves; the rows that appear under the band still hold old pixels until
    // the caller draws them.
    canvas_.scrollRing(rows);
}

void WaterfallEngine::fullWidthLine(int y, uint32_t colour) {
    if (!canvas_.bits || y < kBandHeight || y >= canvas_.height) return;
    std::fill_n(canvas_.row(y), canvas_.width, colour);
}

void WaterfallEngine::setFromNadir(int y, int side, int p, uint32_t colour) {
    const int W = canvas_.width;
    if (p < 0 || p >= W || y < kBandHeight || y >= canvas_.height) return;
    // p counts away from the nadir, which is the left edge for side 1 and the right edge
    // otherwise: in 800 columns p = 10 is column 10 or 789. A p outside the width is dropped.
    canvas_.row(y)[side == 1 ? p : W - 1 - p] = colour;
}

int WaterfallEngine::fillSlant(const WaterfallLine& line) {
    const int W = canvas_.width;
    // Cleared first, or the pixels beyond the end of a short line would still show the line
    // before.
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    const int64_t n = line.sampleCount;
    const uint8_t* v = line.samples.get();
    if (!v) return -1;
    int64_t s = std::max(state_.scrollOffset, 0);
    const int z = std::max(state_.zoom, 1);
    int last = -1;
    if (z < 100) {
        const SampleReduction rule = sampleReduction(state_.pixelDisplay);
        for (int p = 0; p < W; ++p, s += z) {
            // The last sample alone does not start a pixel: 101 samples at zoom 10 fill pixels 0
            // to 9, and the one from sample 100 stays empty.
            if (s >= n - 1) break;
            pixels_[static_cast<size_t>(p)] = reduceSamples(v, n, s, z, rule);
            last = p;
        }
    } else {
        const int repeat = pixelsPerSample(z);
        for (int p = 0; p < W; ++p) {
            const int64_t i = s + p / repeat;
            if (i >= n) break;
            pixels_[static_cast<size_t>(p)] = v[i];
            last = p;
        }
    }
    return last;
}

double WaterfallEngine::groundAltitude(const WaterfallLine& line, double m) const {
    // A valid header altitude, in thousandths of a metre, is preferred; otherwise the bottom
    // sample times the metres per sample stands in.
    if (line.header.validityFlags & ValidAltitude) return line.header.altitude / 1000.0;
    return line.bottomSample * m;
}

int WaterfallEngine::groundSample(double g, double h, double m) const {
    // The slant range is the hypotenuse of ground distance and altitude: 30 m and 40 m give 50 m,
    // which at 0.1 m per sample is sample 500. Adding 0.9 before truncating takes a quotient such
    // as 500.2 up to 501.
    const double s = std::trunc(std::sqrt(g * g + h * h) / m + 0.9);
    // NaN becomes the largest int, so that the s >= n test in fillGround ends the line instead of
    // indexing with it.
    if (std::isnan(s)) return std::numeric_limits<int>::max();
    return saturatingInt<int>(s);
}

int WaterfallEngine::fillGround(const WaterfallLine& line, double m) {
    const int W = canvas_.width;
    std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
    const int n = static_cast<int>(line.sampleCount);
    const uint8_t* v = line.samples.get();
    if (!v || !(m > 0)) return -1;
    const double h = groundAltitude(line, m);
    // Sample at the near edge of pixel 0; each pixel is placed by its far edge, hence p + 1 in the
    // loop.
    int previous = groundSample(state_.groundOffset, h, m);
    int last = -1;
    const SampleReduction rule = sampleReduction(state_.pixelDisplay);
    for (int p = 0; p < W; ++p) {
        const double g = state_.groundOffset + (p + 1) * state_.groundScale;
        const int s = groundSample(g, h, m);
        if (s >= n) break;
        // The samples half-way back to the previous pixel's and as far beyond; the middle
        // of that group is the pixel's own sample.
        const int G = (s - previous) / 2;
        // With previous = 490 and s = 500, G is 5 and the ten samples from 495 are reduced. Near
        // the nadir, where neighbouring pixels lie less than two samples apart, G is 0 and the
        // sample is taken as it is.
        pixels_[static_cast<size_t>(p)] = G > 0 ? reduceSamples(v, n, s - G, 2 * G, rule) : v[s];
        previous = s;
        last = p;
    }
    return last;
}

void WaterfallEngine::writeRow(int y, const WaterfallLine& line, int lastPixel) {
    const int W = canvas_.width;
    uint32_t* dst = canvas_.row(y);
    const uint32_t background = palette_.background[0];
    // A last pixel of 0 counts as no data, just as -1 does, and the whole row becomes background.
    if (lastPixel <= 0) {
        std::fill_n(dst, W, background);
        return;
    }
    const auto& image = palette_.image;
    const int filled = std::min(lastPixel + 1, W);
    if (line.side == 1) {
        for (int p = 0; p < filled; ++p) dst[p] = image[pixels_[static_cast<size_t>(p)]];
        std::fill(dst + filled, dst + W, background);
    } else {
        uint32_t* out = dst + W - 1;
        for (int p = 0; p < filled; ++p) *out-- = image[pixels_[static_cast<size_t>(p)]];
        std::fill(dst, dst + (W - filled), background);
    }
}

void WaterfallEngine::decorateRow(int y, const WaterfallLine& line, double m) {
    const int W = canvas_.width;
    const int side = line.side == 1 ? 1 : 0;
    double unitMetres = 1;
    switch (state_.units) {
        case 1:
            // One millisecond there and back covers half a millisecond of range: 0.75 m at 1500
            // m/s.
            unitMetres = 0.0005 * state_.soundSpeed;
            break;  // one ms of two-way time
        case 2:
            unitMetres = 0.3048;
            break;
        case 4:
            unitMetres = 0.9144;
            break;
        default:
            break;
    }
    const double interval = state_.gridInterval * unitMetres;
    if (state_.groundDisplay) {
        if (state_.rangeGrid && state_.groundScale > 0 && interval > 0) {
            const double spacing = interval / state_.groundScale;
            if (spacing > 10) {
                // The first multiple beyond the offset: 12 m with an interval of 5 m starts at 15
                // m. The 1 taken off below matches fillGround, where pixel p stands for p + 1
                // steps.
                const double first = (std::floor(state_.groundOffset / interval) + 1) * interval;
                for (double x = firstOnCanvas((first - state_.groundOffset) / state_.groundScale - 1, spacing);
                     x < W; x += spacing) {
                    setFromNadir(y, side, saturatingInt<int>(std::max(x + kPixelSlack, 0.0)),
                                 WaterfallPalette::kMarkColour);
                }
            }
        }
        // The marks below are placed by slant range, so the ground display goes without them.
        return;
    }
    const double perPixel = metresPerPixel(m);
    const int z = std::max(state_.zoom, 1);
    auto toPixels = [&](double samples) {
        return z < 100 ? samples / z : samples * pixelsPerSample(z);
    };
    // The sample shown at the nadir edge, counted from the transmit-side zero of startSample;
    // every slant position below is measured from it.
    const double scrolled =
        static_cast<double>(line.startSample) + std::max(state_.scrollOffset, 0);
    if (state_.rangeGrid && perPixel > 0 && interval > 0) {
        const double spacing = interval / perPixel;
        if (spacing > 10) {
            const double nadirRange = scrolled * m;
            const double first = (std::floor(nadirRange / interval) + 1) * interval;
            for (double x = firstOnCanvas((first - nadirRange) / perPixel, spacing); x < W; x += spacing) {
                setFromNadir(y, side, saturatingInt<int>(x + kPixelSlack), WaterfallPalette::kMarkColour);
            }
        }
    }
    if (state_.surveyEdition) {
        for (double share : {0.05, 0.15}) {
            const double p = toPixels(share * line.sampleCount - scrolled);
            if (p >= 0) setFromNadir(y, side, saturatingInt<int>(p), kSurveyDotColour);
        }
    }
    if (line.bottomMarker) {
        // The marker offset is subtracted after the conversion, so it is in pixels at any zoom. A
        // bottom that falls before the image is marked on pixel 0.
        const double p = toPixels(line.bottomSample - scrolled) - line.bottomMarkerOffset;
        setFromNadir(y, side, saturatingInt<int>(std::max(p, 0.0)),
                     line.bottomColourFlag ? WaterfallPalette::kRed : kBreakColour);
    }
}

int WaterfallEngine::drawLine(const WaterfallLine& line, int rows, Mode mode, int row,
                              bool& distanceMark) {
    distanceMark = false;
    const int top = mode == Mode::Live ? kBandHeight : row;
    if (mode == Mode::Live) {
        // The extra rows are scrolled in before the line's own, so from the top down the image
        // shows the line, its distance mark and its break. The redraw branch places them in that
        // same order.
        if (line.breakFlag) {
            scrollDown(1);
            fullWidthLine(kBandHeight, kBreakColour);
            marks_.time = line.timeOfDay();
        }
        if (distanceMarkDue(line, mode)) {
            scrollDown(1);
            fullWidthLine(kBandHeight, WaterfallPalette::kMarkColour);
            distanceMark = true;
        }
        if (line.sampleCount > 0) scrollDown(rows);
    } else {
        if (line.breakFlag) marks_.time = line.timeOfDay();
        distanceMark = distanceMarkDue(line, mode);
    }
    const int height = rows + (distanceMark ? 1 : 0) + (line.breakFlag ? 1 : 0);
    const int W = canvas_.width;
    // Without a canvas the height is still returned, which keeps the row map and the redraw
    // position counting.
    if (!canvas_.bits || W <= 0) return height;

    const double m = line.metresPerSample(state_.soundSpeed);
    int last = state_.groundDisplay ? fillGround(line, m) : fillSlant(line);

    // Lines sharing a mark number are annotated once, at the first one met. The tick is the first
    // tenth of the pixels nearest the nadir, 80 of 800.
    const int32_t mark = line.markNumber;
    if (mark != 0 && mark < static_cast<int32_t>(kMarkNumberWrapLimit) &&
        mark != marks_.lastAnnotated) {
        marks_.lastAnnotated = mark;
        const int marked = W / 10;
        std::fill_n(pixels_.begin(), marked, uint8_t{255});
        // An empty line keeps its last pixel, so writeRow leaves it blank and no tick appears.
        if (last > 0) last = std::max(last, marked - 1);
        const bool starboard = line.side == 1;
        std::string text = starboard ? std::string(line.header.annotationText().substr(0, 23))
                                     : std::to_string(mark);
        // Live text goes out at once; during a redraw it is collected, and redrawLines thins it
        // out at the end.
        if (mode == Mode::Live) {
            if (textSink_ && !text.empty()) textSink_(text, starboard ? 2 : W - 1 - W / 10, top);
        } else if (static_cast<int>(redrawTexts_.size()) < kMaxRedrawTexts && !text.empty()) {
            redrawTexts_.push_back({std::move(text), top});
        }
    }

    const int H = canvas_.height;
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        if (y >= H) break;
        if (r == 0) {
            writeRow(y, line, last);
        } else {
            // Rows are addressed one by one through canvas_.row, because neighbours on the screen
            // may be stored far apart where the ring wraps.
            std::memcpy(canvas_.row(y), canvas_.row(top),
                        static_cast<size_t>(W) * sizeof(uint32_t));
        }
        decorateRow(y, line, m);
    }
    if (mode == Mode::Redraw && distanceMark)
        fullWidthLine(top + rows, WaterfallPalette::kMarkColour);
    if (line.breakFlag) fullWidthLine(top + rows + (distanceMark ? 1 : 0), kBreakColour);
    return height;
}

void WaterfallEngine::fillBackground() {
    if (!canvas_.bits) return;
    const auto& tile = backgroundTile();
    for (int y = kBandHeight; y < canvas_.height; ++y) {
        const uint32_t* src =
            tile.data() + static_cast<size_t>((y - kBandHeight) % kTileHeight) * kTileWidth;
        uint32_t* dst = canvas_.row(y);
        // The last tile of a row is cut at the right edge, so the copy stays inside the scan line.
        for (int x = 0; x < canvas_.width; x += kTileWidth) {
            std::memcpy(
                dst + x, src,
                static_cast<size_t>(std::min(kTileWidth, canvas_.width - x)) * sizeof(uint32_t));
        }
    }
}

void WaterfallEngine::redrawLines() {
    rowMap_.fill(RowEntry{});
    redrawEntry_ = kRowMapSize - 1;
    redrawTexts_.clear();
    // The live mark state is set aside and restored at the end, so the next live line continues
    // its distance interval as if no redraw had happened. Clearing lastAnnotated lets the marks be
    // annotated again.
    const MarkState live = marks_;
    marks_.lastAnnotated = 0;
    if (const WaterfallLine* newest = ring_.newest()) {
        marks_.time = newest->timeOfDay();
        marks_.ping = newest->pingNumber();
    }
    // A separate pacing leaves a group still open in live_ untouched.
    Pacing pacing;
    int row = kBandHeight;
    for (int k = 0; k < kRingSize; ++k) {
        // Stops when the canvas is full or the ring has no older line; rows below the last line
        // drawn are not touched here.
        if (row >= canvas_.height) break;
        const int index = ring_.back(k);
        WaterfallLine* line = ring_.at(index);
        if (!line) break;
        place(*line, index, pacing, Mode::Redraw, row);
    }
    // The newest row now sits in the last entry, so the next live row goes to entry 0 and rowLine
    // counts back from there.
    rowWrite_ = 0;
    if (textSink_) {
        int lastRow = std::numeric_limits<int>::min() / 2;
        for (const PendingText& t : redrawTexts_) {
            // A text less than a band height below the one last drawn is skipped, as the two would
            // overlap; the newer of them stays.
            if (t.row < lastRow + kBandHeight) continue;
            textSink_(t.text, state_.side == 1 ? 2 : static_cast<int>(0.9 * canvas_.width), t.row);
            lastRow = t.row;
        }
    }
    redrawTexts_.clear();
    marks_ = live;
}

}  // namespace qv
