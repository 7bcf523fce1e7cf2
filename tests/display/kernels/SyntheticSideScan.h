#pragma once
// Synthetic side-scan traces for the tracker's tests and benchmarks: a quiet water column,
// then from the bottom on a speckled return that weakens with range (spherical spreading).

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace qv::display::testing {

inline std::vector<float> syntheticSideTrace(size_t count, float sampleRate, float soundSpeed,
                                             float altitude, uint32_t seed) {
    const float d = soundSpeed * 0.5f / sampleRate;
    const auto onset = static_cast<size_t>(std::lround(altitude / d));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(0.0f, 0.02f);
    std::uniform_real_distribution<float> speckle(0.6f, 1.4f);
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) {
        v[i] = noise(rng);
        if (i >= onset) {
            v[i] += speckle(rng) * static_cast<float>(onset) / static_cast<float>(i);
        }
    }
    return v;
}

// The trace range-weighted, as the tracker's detect() takes it.
inline std::vector<float> rangeWeighted(std::vector<float> v, float sampleRate, float soundSpeed) {
    for (size_t i = 0; i < v.size(); ++i) {
        v[i] = ((static_cast<float>(i) * v[i]) / sampleRate) * soundSpeed;
    }
    return v;
}

}  // namespace qv::display::testing
