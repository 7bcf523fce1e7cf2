#pragma once
// How a model knows the depth of its latest ping. The depth readouts, the status line's depth
// item and the depth alarm judge a ping's depth by the same rule, so that none of them shows,
// or sounds for, a depth another one calls unknown.

#include <cstdint>
#include <optional>

#include "core/app/SystemType.h"

namespace qv {

// Under every rule a ping flagged as carrying a measured depth (depthMeasured) is known whatever
// its sign: at the surface a depth from pressure reads a little below 0. The rules differ in
// what they make of a depth nothing marks as measured.
enum class DepthRule : uint8_t {
    // The depth the ping carries as it stands, 0 included (the navigation merge stamps the
    // manual depth into it); an unmarked negative depth is none.
    Reported,
    // Only an unmarked depth above 0: a towfish at the surface reports none (the survey
    // edition).
    Submerged,
    // Only a ping flagged as carrying a measured depth: the models whose sonar measures the
    // depth itself, and every model that processes bathymetry.
    Flagged,
};

// The rule of a model. bathymetric: the program processes bathymetry (its row's bathymetry
// frequency, unless the start-up options switched it off).
DepthRule depthRule(SystemType type, bool bathymetric);

// Whether a ping's validity flags mark its depth as measured: the depth flag, which the sonar
// or a depth sensor sets with a depth of its own and the navigation merge sets when it turns
// the pressure into the depth. The pressure flag alone says nothing of the depth: the merge
// stamps a manual depth into pings whose pressure is valid, and a manual depth is never a
// measured one.
bool depthMeasured(uint16_t validityFlags);

// The depth the rule knows (metres), or none. flagged: the ping's depth is measured
// (depthMeasured; a measured depth is known whatever its sign).
std::optional<double> knownDepth(DepthRule rule, double metres, bool flagged);

}  // namespace qv
