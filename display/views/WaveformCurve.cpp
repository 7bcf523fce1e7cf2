/*
 * Places trace samples, bottom positions and depths on the pixels of the A-scan views, in
 * functions that keep no state. Where a zoom code is taken, values below 1 count as 1; codes below
 * 100 divide sample distances and codes from 100 multiply them, so curve and markers share one
 * scale.
 */
#include "display/views/WaveformCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numeric/SaturatingInt.h"
#include "display/views/SampleReduction.h"
#include "display/views/ZoomCode.h"

namespace qv {

SampleCells sampleCells(std::span<const uint8_t> samples, int zoom, int64_t first, int cells) {
    SampleCells out;
    const int64_t n = static_cast<int64_t>(samples.size());
    if (n == 0 || cells <= 0 || first > n - 1) return out;
    const int z = std::max(zoom, 1);
    int64_t i = std::max<int64_t>(first, 0);
    if (z < 100) {
        // Only whole blank cells are skipped and the remainder is dropped: first = -10 at zoom 4
        // leaves 2 cells empty, and cell 2 starts at sample 0.
        const int64_t skip = first < 0 ? -first / z : 0;
        if (skip >= cells) return out;
        out.firstCell = static_cast<int>(skip);
        for (int64_t cell = skip; cell < cells && i < n; ++cell, i += z) {
            out.values.push_back(
                reduceSamples(samples.data(), n, i, z, SampleReduction::Maximum));
        }
    } else {
        const int repeat = std::max(pixelsPerSample(z), 1);
        const int64_t skip = first < 0 ? -first * repeat : 0;
        if (skip >= cells) return out;
        out.firstCell = static_cast<int>(skip);
        for (int64_t cell = skip; cell < cells && i < n; ++i) {
            // Testing cells here too cuts the last sample short: 5 cells at 200 show samples 0, 0,
            // 1, 1, 2.
            for (int r = 0; r < repeat && cell < cells; ++r, ++cell)
                out.values.push_back(samples[static_cast<size_t>(i)]);
        }
    }
    return out;
}

float waveformLevelScale(int height) {
    return static_cast<float>(height - 4) / 255.0f;
}

int waveformLevelY(uint8_t value, int height, float scale) {
    return (height - 4) - static_cast<int>(static_cast<float>(value) * scale);
}

std::optional<int> sideScanMarkerX(int64_t position, int zoom, int scrollOffset, int width,
                                   int side) {
    const int z = std::max(zoom, 1);
    const int64_t d = position - scrollOffset;
    if (d <= 0) return std::nullopt;
    int64_t x = 0;
    if (z < 100) {
        if (d >= static_cast<int64_t>(width) * z) return std::nullopt;
        x = (d + 1) / z;
    } else {
        const int repeat = std::max(pixelsPerSample(z), 1);
        // Counts whole samples that fit: width 101 at 200 gives 50, so d = 49 is the last one
        // drawn, at x = 100 for side 1.
        if (d >= width / repeat) return std::nullopt;
        x = (d + 1) * repeat;
    }
    return static_cast<int>(side == 1 ? x : width - x);
}

int32_t depthOffsetSamples(int32_t depthMm, uint32_t intervalNs, double soundSpeed) {
    if (depthMm <= 0 || intervalNs == 0 || !(soundSpeed > 0)) return 0;
    // 2e6 joins the two-way factor 2 with mm to m and s to ns: 15000 mm at 1500 m/s and 20000 ns
    // gives 1000.
    return saturatingInt<int32_t>(depthMm * 2e6 / (static_cast<double>(intervalNs) * soundSpeed));
}

std::optional<int> subBottomBottomRow(int64_t bottomSample, int64_t depthOffset,
                                      int scrollOffset, int zoom, int rows) {
    const int z = std::max(zoom, 1);
    const double factor = z < 100 ? 1.0 / z : static_cast<double>(pixelsPerSample(z));
    const double y = std::trunc(static_cast<double>(depthOffset + bottomSample - scrollOffset) *
                                factor);
    // Already truncated, so 0.75 has become 0 and yields no row.
    if (!(y > 0 && y < rows)) return std::nullopt;
    return static_cast<int>(y);
}

}  // namespace qv
