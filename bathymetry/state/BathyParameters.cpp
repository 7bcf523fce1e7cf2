#include "bathymetry/state/BathyParameters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "common/settings/SettingRanges.h"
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

std::vector<OutsideField> holdBathyParameters(BathyParameters& p, const BathyParameters& f) {
    std::vector<OutsideField> out = holdAuxSelection(p.aux, f.aux);
    const std::vector<OutsideField> block = holdProcessingBlock(p.block, f.block);
    out.insert(out.end(), block.begin(), block.end());
    using R = FieldRange;
    // The bytes are whole: the manual TVG and its limit (dB) and the first-start flag take any
    // value, OutputFilters is its key's byte.
    constexpr R anyByte = R::own(0, 255);
    holdField("MaxSwath", p.MaxSwath, f.MaxSwath, bathymetricKey("MaxSwath"), out);
    // kHz of a calibration or ping: a band is chosen from any frequency that is one.
    holdField("arrayFrequency", p.arrayFrequency, f.arrayFrequency, R::own(0, std::numeric_limits<float>::max()),
              out);
    holdField("tvgSource", p.tvgSource, f.tvgSource, R::own(BathyParameters::kTvgNone, BathyParameters::kTvgManual),
              out);
    holdField("manualTvg", p.manualTvg, f.manualTvg, anyByte, out);
    holdField("manualTvgLimit", p.manualTvgLimit, f.manualTvgLimit, anyByte, out);
    holdField("OutputFilters", p.OutputFilters, f.OutputFilters, bathymetricKey("OutputFilters"), out);
    holdField("arrayInfoFromFiles", p.arrayInfoFromFiles, f.arrayInfoFromFiles, R::own(0, 1), out);
    // The kind of processing restored when it is switched on again: the settings' kinds.
    holdField("processingCopy", p.processingCopy, f.processingCopy, bathymetricKey("Processing"), out);
    holdField("Frequency", p.frequencyBand, f.frequencyBand, bathymetricKey("Frequency"), out);
    holdField("flag284", p.flag284, f.flag284, anyByte, out);
    return out;
}

double processingRangeEnd(double maxDepth, double maxSwath) {
    constexpr double kRangeMargin = 1.2;
    const double halfSwath = maxSwath * 0.5;
    return std::clamp(std::sqrt(maxDepth * maxDepth + halfSwath * halfSwath) * kRangeMargin,
                      static_cast<double>(settings::kBathyProcessRange.lo),
                      static_cast<double>(settings::kBathyProcessRange.hi));
}

float defaultHorizontalOffset(const SonarTraits& traits) {
    return traits.eightElementBathyArrays ? kEightElementHorizontalOffset : kTenElementHorizontalOffset;
}

}  // namespace qv
