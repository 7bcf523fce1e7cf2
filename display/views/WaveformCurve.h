#pragma once
// The arithmetic of the A-scan views: which display value each pixel column (side-scan) or
// pixel row (sub-bottom) shows for a zoom and a first sample, where the marker lines fall,
// and the depth offset of the absolute depth display. The same zoom codes as the waterfalls
// (below 100 samples per pixel, from 100 the magnification in percent), so that a pixel of
// the A-scan lies over the same samples as the waterfall pixel beside it.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// Display values laid out along the pixel axis: cell firstCell shows values[0], the next
// cell values[1], and so on; cells before firstCell show nothing.
struct SampleCells {
    int firstCell = 0;
    std::vector<uint8_t> values;
};

// The cells 0..cells-1 of a trace for a zoom code when cell 0 lies at sample `first`
// (negative: the trace starts -first samples into the view). Below 100 each cell is the
// largest of `zoom` consecutive samples (the last group stops at the last sample); from 100
// each sample covers zoom / 100 cells. Empty when `first` lies beyond the last sample.
SampleCells sampleCells(std::span<const uint8_t> samples, int zoom, int64_t first, int cells);

// Side-scan A-scan: pixels per display level of a view `height` pixels high; level v is drawn
// at y = (height - 4) - trunc(v x scale).
float waveformLevelScale(int height);
int waveformLevelY(uint8_t value, int height, float scale);

// Column of a vertical marker at sample `position` in a side-scan A-scan `width` pixels wide
// (side 1 counted from the left edge, side 0 from the right); none when the position does
// not lie beyond the scroll offset or lies beyond the visible span.
std::optional<int> sideScanMarkerX(int64_t position, int zoom, int scrollOffset, int width,
                                   int side);

// Samples between the surface and the start of the trace for the absolute depth display: the
// depth (mm) as two-way travel at the sound speed, in samples of the interval (ns); 0 when
// any of them is not positive. Clamped to what a 32-bit offset holds.
int32_t depthOffsetSamples(int32_t depthMm, uint32_t intervalNs, double soundSpeed);

// Sub-bottom A-scan: the pixel row (counted from the first trace row) of the bottom sample,
// or none when it falls on or above the first row or at or beyond `rows`.
std::optional<int> subBottomBottomRow(int64_t bottomSample, int64_t depthOffset,
                                      int scrollOffset, int zoom, int rows);

}  // namespace qv
