/*
 * Bounds a typed range by the model's rangeLimit column, by converting yards to metres, or by the
 * active survey's units. The model path switches on the column and hands the value to the snap or
 * a clamp; the overload taking the app just fetches its traits first. The clamps and the yard path
 * share settings::kSideScanRange, while the survey path has its own limits.
 */
#include "core/app/RangeLimits.h"

#include <algorithm>
#include <array>

#include "common/numeric/SaturatingInt.h"
#include "common/settings/SettingRanges.h"
#include "core/app/COkarn2App.h"
#include "common/survey/ActiveSurveySource.h"

namespace qv {
namespace {

constexpr std::array<float, 10> kSnapRungs{25, 50, 75, 100, 125, 150, 200, 250, 300, 350};

float clampRange(float range, float top) {
    if (range >= top) return top;
    if (range < settings::kSideScanRange.lo) return settings::kSideScanRange.lo;
    return range;
}

}  // namespace

float snapRangeDown(float range) {
    float snapped = kSnapRungs.front();
    for (float rung : kSnapRungs) {
        // The rungs ascend, so the last match is the largest: 130 ends at 125, while 20 matches
        // none and keeps 25.
        if (rung <= range) snapped = rung;
    }
    return snapped;
}

float clampRange250(float range) {
    return clampRange(range, 250.0f);
}

float clampRange1500(float range) {
    return clampRange(range, settings::kSideScanRange.hi);
}

float limitRangeForSystemType(const SonarTraits& traits, float range, int tightHigh) {
    switch (traits.rangeLimit) {
        case RangeLimit::SnapDown:
            return snapRangeDown(range);
        case RangeLimit::PerBox:
            // A typed 400 becomes 250 when tightHigh is set and stays 400 otherwise.
            return tightHigh != 0 ? clampRange250(range) : clampRange1500(range);
        case RangeLimit::Short:
            return clampRange250(range);
        case RangeLimit::Long:
            return clampRange1500(range);
        case RangeLimit::Unlimited:
            break;
    }
    return range;
}

float limitRangeForSystemType(const COkarn2App& app, float range, int tightHigh) {
    return limitRangeForSystemType(app.traits(), range, tightHigh);
}

float storedMetresOfYards(float yards) {
    constexpr float kMetresPerYard = 0.9144f;
    // 5 yards give 4.572 m, which the clamp raises to 5 m.
    return std::clamp(yards * kMetresPerYard, settings::kSideScanRange.lo, settings::kSideScanRange.hi);
}

float clampRangeInUnits(const ActiveSurveySource* surveys, float value, int32_t* unitsOut) {
    const std::optional<SurveyRecord> survey = surveys ? surveys->getActiveSurvey() : std::nullopt;
    if (!survey) return 0.0f;
    float metres = rangeUnitsToMetres(value, survey->rangeUnits);
    // The bounds apply after conversion to metres, so they hold whatever units the survey uses.
    if (metres < 5.0f) metres = 5.0f;
    if (metres > 300.0f) metres = 300.0f;
    if (unitsOut) *unitsOut = saturatingInt<int32_t>(metresToRangeUnits(metres, survey->rangeUnits) + 0.5f);
    return metres;
}

}  // namespace qv
