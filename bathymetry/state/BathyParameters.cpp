#include "bathymetry/state/BathyParameters.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/app/SonarTraits.h"

namespace qv {

static_assert(std::is_trivially_copyable_v<BathyParameters>);

FrequencyBand bandOfFrequency(double kHz) {
    if (kHz > 400.0) return {540, 50};
    if (kHz < 150.0) return {120, 14};
    return {230, 20};
}

FrequencyBand bandOfSetting(int32_t band) {
    if (band == 120) return {120, 14};
    if (band == 230) return {230, 20};
    return {540, 50};
}

double processingRangeEnd(double maxDepth, double maxSwath) {
    constexpr double kMaxProcessRange = 500.0;
    constexpr double kRangeMargin = 1.2;
    const double halfSwath = maxSwath * 0.5;
    return std::clamp(std::sqrt(maxDepth * maxDepth + halfSwath * halfSwath) * kRangeMargin, 0.0, kMaxProcessRange);
}

float defaultHorizontalOffset(const SonarTraits& traits) {
    return traits.eightElementBathyArrays ? kEightElementHorizontalOffset : kTenElementHorizontalOffset;
}

}  // namespace qv
