#pragma once
// The arithmetic of the sub-bottom waterfall: how a trace becomes one column of pixel rows at
// a zoom, the vertical units, the scale step and where its labels have room, the zoom a drag
// asks for, and when a changed sample count refits the view.

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

// Rows of one column: out[y] for y in 0..rows-1 from the trace values v[0..n-1], row 0 showing
// trace sample `first` (negative: rows before the trace). Below zoom 100 a row shows the
// largest of the `zoom` samples from its position; from 100 each sample fills zoom / 100 rows.
// Rows before or beyond the trace are 0.
struct ColumnRows {
    int firstData = -1;  // first row that received samples (-1: none)
    int lastData = -1;   // last such row
};
ColumnRows fillColumnRows(const uint8_t* v, int64_t n, int64_t first, int zoom, int rows,
                          uint8_t* out);

// Pixels per sample of a zoom code.
double zoomFactor(int zoom);

// Scale units per sample: metres (0), milliseconds (1), feet (2), yards (4), samples (other).
double unitsPerSample(int units, float soundSpeed, double intervalNs);
std::string_view unitsLabel(int units);

// Depth (mm) in samples at soundSpeed (the ping header's), or at 1500 m/s when that is not
// positive; 0 when the depth or the interval is not positive.
int64_t depthInSamples(int32_t depthMm, uint32_t intervalNs, float soundSpeed);

// The scale step in tenths of a unit for visible units over at most `labels` labels: the
// 1, 5 or 10 times a power of ten nearest above; at least 1.
int64_t scaleStepTenths(double visibleUnits, int labels);

struct ScaleLabel {
    int y = 0;         // pixel row of the tick
    int64_t tenths = 0;  // value in tenths of a unit
};
// Ticks of multiples of the step from topUnits over an image of `rows` rows, where each lies
// more than textHeight + 5 below the top and less than 2 x textHeight above the bottom.
std::vector<ScaleLabel> scaleLabels(double topUnits, double unitsPerRow, int rows,
                                    int textHeight);

// The zoom code a vertical drag of dragRows over an image of imageRows asks for.
int dragZoomCode(int imageRows, int zoom, int dragRows);

// Counts traces whose sample count differs from the fitted one; the seventh in a row makes
// the new count the fitted one and asks for a refit. A count equal to the fitted one, or
// multi-ping operation, starts the count again.
class RefitCounter {
public:
    static constexpr int kTraces = 7;
    bool step(int sampleCount, bool multiPing);
    int fitted() const { return fitted_; }

private:
    int fitted_ = 0;
    int run_ = 0;
};

}  // namespace qv
