#pragma once
// How the waterfalls and the A-scans turn several display values into one. The pixel display
// mode ("PixelDisplay") names the rule: the middle sample, the mean, the minimum or the
// maximum. It applies to the samples under one pixel (a zoom below 100, a ground-range
// pixel) and, sample by sample, to the lines of a slow tow that share one image row. The
// A-scans and the sub-bottom waterfall always take the maximum.

#include <algorithm>
#include <cstdint>

namespace qv {

enum class SampleReduction : uint8_t { Middle, Mean, Minimum, Maximum };

// 0 the middle sample, 1 the mean, 3 the minimum, any other value the maximum.
constexpr SampleReduction sampleReduction(int pixelDisplay) {
    switch (pixelDisplay) {
        case 0:
            return SampleReduction::Middle;
        case 1:
            return SampleReduction::Mean;
        case 3:
            return SampleReduction::Minimum;
        default:
            return SampleReduction::Maximum;
    }
}

// One value for the group of `width` samples from `begin` of v[0 .. n-1]; the group stops at
// the last sample. The middle sample is the one width / 2 into the group (the last sample when
// that lies beyond it); the mean is the whole-number mean of the samples present. The group
// must start inside the trace (0 <= begin < n) and be at least one sample wide.
inline uint8_t reduceSamples(const uint8_t* v, int64_t n, int64_t begin, int64_t width,
                             SampleReduction rule) {
    const int64_t end = std::min(begin + width, n);
    switch (rule) {
        case SampleReduction::Middle:
            return v[std::min(begin + width / 2, n - 1)];
        case SampleReduction::Mean: {
            int sum = 0;
            for (int64_t i = begin; i < end; ++i) sum += v[i];
            return static_cast<uint8_t>(sum / static_cast<int>(end - begin));
        }
        case SampleReduction::Minimum: {
            int least = 255;
            for (int64_t i = begin; i < end; ++i) least = std::min<int>(least, v[i]);
            return static_cast<uint8_t>(least);
        }
        case SampleReduction::Maximum:
            break;
    }
    int most = 0;
    for (int64_t i = begin; i < end; ++i) most = std::max<int>(most, v[i]);
    return static_cast<uint8_t>(most);
}

// A further line of a group that shares one image row, combined into the group's row sample
// by sample over n samples. `sums` carries the running sums of the mean over `count` lines,
// this one included; the middle rule keeps the group's first line.
void combineLine(uint8_t* row, float* sums, int count, const uint8_t* line, uint32_t n,
                 SampleReduction rule);

}  // namespace qv
