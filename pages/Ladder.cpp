/*
 * Finds the value that one press of a spin button leads to: the neighbouring rung of a rising
 * list, or a fixed step held within limits.
 */
#include "pages/Ladder.h"

#include <algorithm>

namespace qv {

std::optional<float> ladderStep(std::span<const float> rungs, float value, int delta) {
    if (delta == 0 || rungs.empty()) return std::nullopt;
    if (delta < 0) {
        for (float rung : rungs) {
            if (value < rung - 0.1f) return rung;
        }
        return rungs.back();
    }
    for (auto it = rungs.rbegin(); it != rungs.rend(); ++it) {
        if (value > *it + 0.1f) return *it;
    }
    return rungs.front();
}

std::optional<int> spinStep(int value, int delta, int step, int min, int max) {
    if (delta == 0) return std::nullopt;
    // Summed as long long: 2147483647 + 1 would overflow an int before the clamp could hold it.
    const long long stepped = delta < 0 ? static_cast<long long>(value) + step : static_cast<long long>(value) - step;
    return static_cast<int>(std::clamp<long long>(stepped, min, max));
}

}  // namespace qv
