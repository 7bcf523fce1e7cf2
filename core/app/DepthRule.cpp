#include "core/app/DepthRule.h"

#include <cmath>

#include "common/messages/SonarDataHeader.h"
#include "core/app/FrameTraits.h"

namespace qv {

DepthRule depthRule(SystemType type, bool bathymetric) {
    const FrameTraits& traits = frameTraits(type);
    if (bathymetric || traits.status.depthFromPing) return DepthRule::Flagged;
    if (traits.surveyUnitLengths) return DepthRule::Submerged;
    return DepthRule::Reported;
}

bool depthMeasured(uint16_t validityFlags) { return (validityFlags & ValidDepth) != 0; }

std::optional<double> knownDepth(DepthRule rule, double metres, bool flagged) {
    if (!std::isfinite(metres)) return std::nullopt;
    // A measured depth is known whatever its sign: a towfish at the surface reads a few tenths
    // of a metre above it from its pressure, and an alarm that went silent there would miss it
    // breaking the surface.
    if (flagged) return metres;
    switch (rule) {
        case DepthRule::Reported:
            if (metres < 0) return std::nullopt;
            break;
        case DepthRule::Submerged:
            if (metres <= 0) return std::nullopt;
            break;
        case DepthRule::Flagged:
            return std::nullopt;
    }
    return metres;
}

}  // namespace qv
