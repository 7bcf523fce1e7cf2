#pragma once
// The bounds of a sonar range the operator types, in a transmit page's value box or in a range
// box of the main frame's toolbars: the sonar model's limits in metres, and for the survey
// edition the active survey's range units. Spin-button ladders do not use these. Plain
// functions without state: out-of-range input is bounded silently and the caller prints the
// bounded value back.

#include <cstdint>

#include "common/survey/SurveyUnits.h"

namespace qv {

class ActiveSurveySource;
class COkarn2App;
struct SonarTraits;

// 350 for anything from 350 up, else the largest of 25, 50, 75, 100, 125, 150, 200, 250, 300
// that is at most the range; anything below 50 gives 25.
float snapRangeDown(float range);
// 5..250, resp. 5..1500.
float clampRange250(float range);
float clampRange1500(float range);

// The model's limit in metres. tightHigh is non-zero for a box that the caller keeps to the
// short high-frequency ranges.
float limitRangeForSystemType(const SonarTraits& traits, float range, int tightHigh);
float limitRangeForSystemType(const COkarn2App& app, float range, int tightHigh);

// The metres stored for a side-scan range typed in yards and bounded in yards: 5 yards are less
// than the 5 metres a side-scan range may hold, so the metres are kept within that range. The
// one conversion of every box that stores a range typed in yards.
float storedMetresOfYards(float yards);

// A value in the active survey's range units bounded to 5..300 m; returns the metres, and,
// when unitsOut is given, the bounded range back in the survey's units, rounded to a whole
// number. Without an active survey (or without a store) it returns 0 and leaves unitsOut
// alone: every caller then changes nothing.
float clampRangeInUnits(const ActiveSurveySource* surveys, float value, int32_t* unitsOut);

}  // namespace qv
