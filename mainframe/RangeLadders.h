#pragma once
// The main frame's quick sonar controls without windows: the range ladders its Increase and
// Decrease buttons step along, which ladder a system type's buttons use, the sub-bottom rate
// steps, the tightHigh bound of each range box, and the display channel each gain set acts on
// for a display layout kind. Plain functions: the frame reads the slot, steps, commits and
// prints.

#include <optional>

namespace qv {

// The ladders of the range buttons. Each steps a range in metres (Yards: the rung in yards)
// one rung down (direction < 0) or up (direction > 0).
enum class RangeLadder {
    None,
    Common,       // 5 .. 1500 m
    Type1,        // the fixed table of system type 1
    Tesmir,       // the fixed table of system types 27 and 33
    Yards,        // 25 .. 1500 yd (system type 18)
    Wide,         // 5 .. 1000 m, the second frequency
    Short,        // 5 .. 250 m, the second (and very high) frequency
    SurveyUnits,  // the Common rungs in the active survey's range units (system type 62)
};

float stepRangeCommon(float metres, int direction);
float stepRangeType1(float metres, int direction);
float stepRangeTesmir(float metres, int direction);
// Returns yards.
float stepRangeYards(float metres, int direction);
float stepRange2Wide(float metres, int direction);
float stepRange2Short(float metres, int direction);
// A whole number in survey units on the Common rungs.
int stepRangeInUnits(int units, int direction);
// A range in metres as the whole number in survey units the ladder steps from (0 metres,
// 1 feet, 2 yards; any other code gives 0).
int rangeAsWholeUnits(float metres, int rangeUnits);

// The sub-bottom ping rate in Hz: down halves up to 2 Hz (at least 0.1), else loses 1; up
// doubles up to 0.5 Hz, brings a rate below 1 to 1, else gains 1 (at most 50).
float stepRate(float hertz, int direction);

// The ladder of the Increase/Decrease Range buttons of slot 1 (32788, 32789) and of slot 2
// (32818, 32819) for a system type; None: the buttons do nothing there.
RangeLadder slot1Ladder(int systemType);
RangeLadder slot2Ladder(int systemType);
float stepRange(RangeLadder ladder, float metres, int direction);

// The tightHigh bound of a range box for a system type: 1 keeps the box to the short
// high-frequency ranges.
int rangeBoxTightHigh(int boxId, int systemType);

// The gain sets of the toolbars: A (the first gain and TVG controls), B (the second), C (the
// single-channel set of system type 29).
enum class GainSet { A, B, C };
// The display channel a set's buttons act on for a display layout kind; none: no action.
std::optional<int> gainSetChannel(GainSet set, int displayLayout);

// The low- and high-frequency waterfalls' view channels whose speed correction the toolbar
// toggles, for a display layout kind.
int speedCorrectionViewChannel(int displayLayout, bool high);

}  // namespace qv
