/*
 * Turns one sub-bottom trace into a column of pixel rows and does the sums around it: units, scale
 * ticks, drag zoom and the refit decision. The zoom code shared by these functions counts samples
 * per pixel below 100 and enlarges samples from 100 up. scaleLabels takes its step from
 * scaleStepTenths and works in tenths of a unit, so that tick values stay whole numbers. Only
 * RefitCounter carries state from one trace to the next.
 */
#include "display/views/SubBottomLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/messages/PingValues.h"
#include "common/numeric/SaturatingInt.h"
#include "display/views/SampleReduction.h"
#include "display/views/ZoomCode.h"

namespace qv {

ColumnRows fillColumnRows(const uint8_t* v, int64_t n, int64_t first, int zoom, int rows,
                          uint8_t* out) {
    ColumnRows r;
    if (rows <= 0) return r;
    std::fill_n(out, rows, uint8_t{0});
    if (!v || n <= 0) return r;
    auto mark = [&](int y) {
        if (r.firstData < 0) r.firstData = y;
        r.lastData = y;
    };
    if (zoom < 100) {
        const int64_t z = std::max(zoom, 1);
        int64_t s = first;
        for (int y = 0; y < rows; ++y, s += z) {
            // A row that starts before sample 0 stays empty even when its group reaches into the
            // trace: first = -3 at zoom 4 leaves row 0 blank and starts row 1 at sample 1.
            if (s < 0) continue;
            if (s >= n) break;
            out[y] = reduceSamples(v, n, s, z, SampleReduction::Maximum);
            mark(y);
        }
    } else {
        const int64_t repeat = pixelsPerSample(zoom);
        for (int y = 0; y < rows; ++y) {
            const int64_t i = first + y / repeat;
            // Rows before the trace: the division rounds toward zero, so compare rows.
            if (first * repeat + y < 0) continue;
            if (i >= n) break;
            out[y] = v[i];
            mark(y);
        }
    }
    return r;
}

double zoomFactor(int zoom) {
    if (zoom >= 100) return pixelsPerSample(zoom);
    return 1.0 / std::max(zoom, 1);
}

double unitsPerSample(int units, float soundSpeed, double intervalNs) {
    const double seconds = intervalNs * 1e-9;
    // Half the sound speed, since the echo travels down and back: 1500 m/s and 20000 ns give 0.015
    // m per sample.
    const double metres = soundSpeed * 0.5 * seconds;
    switch (units) {
        case 0:
            return metres;
        case 1:
            return seconds * 1000.0;
        case 2:
            return metres * 3.28084;
        case 4:
            return metres * 3.28084 / 3.0;
        default:
            return 1.0;
    }
}

std::string_view unitsLabel(int units) {
    switch (units) {
        case 0:
            return "Meters";
        case 1:
            return "  MS";
        case 2:
            return " Feet";
        case 4:
            return "Yards";
        default:
            return "Samples";
    }
}

int64_t depthInSamples(int32_t depthMm, uint32_t intervalNs, float soundSpeed) {
    if (depthMm <= 0 || intervalNs == 0) return 0;
    // The ping's own sound speed when it is one the programs take, else the usual one.
    const double c = isUsableSoundSpeed(soundSpeed) ? soundSpeed : 1500.0;
    // Two-way travel, with millimetres and nanoseconds folded into 2e6: 7500 mm at 1500 m/s and
    // 100000 ns give 100 samples.
    return saturatingInt<int64_t>(depthMm * 2e6 / (static_cast<double>(intervalNs) * c));
}

int64_t scaleStepTenths(double visibleUnits, int labels) {
    if (labels <= 0 || !(visibleUnits > 0)) return 1;
    const double u = visibleUnits * 10.0 / labels;
    if (u < 1) return 1;
    const int k = saturatingInt<int>(std::floor(std::log10(u)));
    const double p = std::pow(10.0, k);
    // A little slack so that a quotient like 50 / 10 is not taken as just above 5.
    const int c = saturatingInt<int>(std::ceil(u / p - 1e-9));
    // The leading digit goes up to 1, 5 or 10: 33.3 tenths per label has p = 10 and c = 4, so the
    // step is 50 tenths, or 5 units.
    double step = 0;
    if (c >= 2 && c <= 4) {
        step = 5 * p;
    } else if (c == 1 || c == 5) {
        step = c * p;
    } else {
        step = 10 * p;
    }
    return std::max<int64_t>(saturatingInt<int64_t>(step, Rounding::Nearest), 1);
}

std::vector<ScaleLabel> scaleLabels(double topUnits, double unitsPerRow, int rows,
                                    int textHeight) {
    std::vector<ScaleLabel> out;
    if (rows <= 0 || !(unitsPerRow > 0) || textHeight <= 0) return out;
    const int labels = rows / (2 * textHeight);
    const int64_t step = scaleStepTenths(rows * unitsPerRow, labels);
    const double topTenths = topUnits * 10.0;
    const double bottomTenths = (topUnits + rows * unitsPerRow) * 10.0;
    // The units come from the sound speed and the zoom: whole numbers through the saturating
    // conversion, and no more labels than the rows hold.
    if (!std::isfinite(topTenths) || !std::isfinite(bottomTenths)) return out;
    // Rounded up to the first multiple of the step at or below the top row; the range check that
    // follows keeps firstLabel * step from overflowing.
    const int64_t firstLabel = saturatingInt<int64_t>(std::ceil(topTenths / static_cast<double>(step)));
    if (firstLabel > std::numeric_limits<int64_t>::max() / step || firstLabel < std::numeric_limits<int64_t>::min() / step)
        return out;
    for (int64_t t = firstLabel * step; t <= bottomTenths && static_cast<int>(out.size()) < rows;
         t += step) {
        const int y = saturatingInt<int>((t - topTenths) / 10.0 / unitsPerRow);
        if (y > textHeight + 5 && y < rows - 2 * textHeight) out.push_back({y, t});
    }
    return out;
}

int dragZoomCode(int imageRows, int zoom, int dragRows) {
    if (dragRows <= 0) return zoom;
    // The dragged rows are to fill the image: 100 of 400 rows at zoom 4, which shows 25 percent,
    // ask for 100 percent.
    const double percent = zoom >= 100
                               ? static_cast<double>(imageRows) * zoom / dragRows
                               : static_cast<double>(imageRows) * 100.0 / (zoom * dragRows);
    return zoomCodeFromPercent(static_cast<float>(percent));
}

bool RefitCounter::step(int sampleCount, bool multiPing) {
    // A run needs each count to differ from the fitted one, not to match the others; the seventh
    // trace's own count is the one taken.
    if (sampleCount == fitted_ || multiPing) {
        run_ = 0;
        return false;
    }
    if (++run_ < kTraces) return false;
    run_ = 0;
    fitted_ = sampleCount;
    return true;
}

}  // namespace qv
