#include "core/app/DepthRule.h"

#include "core/app/FrameTraits.h"

namespace qv {

DepthRule depthRule(SystemType type, bool bathymetric) {
    const FrameTraits& traits = frameTraits(type);
    if (bathymetric || traits.status.depthFromPing) return DepthRule::Flagged;
    if (traits.surveyUnitLengths) return DepthRule::Submerged;
    return DepthRule::Reported;
}

std::optional<double> knownDepth(DepthRule rule, double metres, bool flagged) {
    switch (rule) {
        case DepthRule::Reported:
            if (metres < 0) return std::nullopt;
            break;
        case DepthRule::Submerged:
            if (metres <= 0) return std::nullopt;
            break;
        case DepthRule::Flagged:
            if (!flagged || metres < 0) return std::nullopt;
            break;
    }
    return metres;
}

}  // namespace qv
