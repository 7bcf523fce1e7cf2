#pragma once
// Where the marked point of a target lies: slant range, altitude, ground range and position
// from the main ping's navigation, the navigation offsets sent with the target and the two
// installation settings; and the two distances that a bottom confirmation recomputes the
// stored measurements with.

#include <cstdint>
#include <optional>

#include "targets/model/Target.h"

namespace qv::glimmark {

// The [Main] settings the geometry reads.
struct GeometrySettings {
    int32_t headingSource = 0;  // 1: the ping's course is the heading
    int32_t hullMount = 0;      // 1: hull-mounted sonar, else towed
};


// Sets the target's slantRange (side-scan), groundRange (side-scan), targetX and targetY and
// returns the view altitude in metres; nothing without a main ping.
std::optional<double> computeTargetGeometry(target& t, const GeometrySettings& settings);

// Distance between two points of the target given as ping numbers and sample indexes:
// across track from the ranges over the confirmed altitude, along track from the main
// ping's speed and the two pings' times. across and along are -1 (total sqrt 2) unless both
// ping numbers are positive and both samples not negative.
double measureDistance(const target& t, int32_t ping1, int32_t ping2, int32_t sample1,
                       int32_t sample2, double* across = nullptr, double* along = nullptr);

struct ShadowHeight {
    double shadowRange = 0;   // ground range of the near end of the shadow
    double shadowLength = 0;
    double height = 0;        // of the object casting it
};

// Height of an object from its acoustic shadow between two sample indexes seen from the
// altitude; all 0 when either end is not beyond the altitude.
ShadowHeight shadowHeight(const target& t, int32_t sample1, int32_t sample2, double altitude);

}  // namespace qv::glimmark
