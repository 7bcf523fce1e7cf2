/*
 * Draws one line of pixels from a run of samples, walking outward from the base range and keeping
 * each pixel's sample index to size the next pixel's window. The walk ends at the first pixel
 * beyond the samples; that pixel and the rest of the line are marked as beyond the ping, as is a
 * whole line without spacing or samples.
 */
#include "targets/image/LineDrawing.h"

#include <algorithm>
#include <cmath>

#include "targets/geometry/PingFields.h"
#include "targets/image/ColourTables.h"
#include "targets/image/ViewRaster.h"

namespace qv::glimmark {

namespace {

// Sample index of a range; count (or more) means beyond the samples.
int sampleIndexOf(double range, const LineGeometry& g, int count) {
    const double r = g.overAltitude ? std::sqrt(range * range + g.altitude * g.altitude) : range;
    // Adding 0.9 before truncation rounds up unless the fraction is below 0.1: 4.2 becomes 5, 4.0
    // stays 4.
    return clampToInt(r / g.metresPerSample + 0.9, 0, count);
}

uint8_t lowByte(uint16_t v) { return static_cast<uint8_t>(v & 0xFFu); }

}  // namespace

void drawLine(const LineSource& source, const LineGeometry& g, WindowValue mode,
              std::span<uint8_t> values, std::span<uint8_t> overlay) {
    const size_t n = std::min(values.size(), overlay.size());
    const int count = static_cast<int>(source.samples.size());
    size_t k = 0;
    if (g.metresPerSample > 0 && count > 0) {
        int i0 = sampleIndexOf(g.base, g, count);
        for (; k < n; ++k) {
            const int i = sampleIndexOf(g.base + static_cast<double>(k + 1) * g.pixelSize, g, count);
            if (i >= count) break;
            // The window reaches half the index step to either side of i: a step from 10 to 20
            // gives 5, so samples 15 to 24 count. A step below 2 takes sample i alone.
            const int half = (i - i0) / 2;
            uint8_t v = lowByte(source.samples[static_cast<size_t>(i)]);
            if (half >= 1) {
                const int lo = std::max(i - half, 0);
                const int hi = std::min(i + half, count);
                const auto window = source.samples.subspan(static_cast<size_t>(lo),
                                                           static_cast<size_t>(hi - lo));
                if (mode == WindowValue::Largest) {
                    v = 0;
                    for (uint16_t s : window) v = std::max(v, lowByte(s));
                } else {
                    unsigned sum = 0;
                    for (uint16_t s : window) sum += lowByte(s);
                    // The window holds at least sample i, so its size is not 0 here.
                    v = static_cast<uint8_t>(sum / window.size());
                }
            }
            i0 = i;
            values[k] = v;
            overlay[k] = ViewRaster::kShowData;
        }
    }
    for (; k < n; ++k) {
        values[k] = 0;
        overlay[k] = OverlayBeyondPing;
    }
}

}  // namespace qv::glimmark
