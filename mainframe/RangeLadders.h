#pragma once
// The main frame's quick sonar controls without windows: the range ladders its Increase and
// Decrease buttons step along, the sub-bottom rate steps, the tightHigh bound of each range
// box, and the display channel each gain set acts on for a display layout kind. Plain
// functions: the frame reads the slot, steps, commits and prints.

#include <optional>
#include <span>

#include "core/app/FrameTraits.h"

namespace qv {

// The ladders (RangeLadder, a column of the system-type table) step a range in metres (Yards:
// the rung in yards) one rung down (direction < 0) or up (direction > 0).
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

float stepRange(RangeLadder ladder, float metres, int direction);

// The tightHigh bound of a range box for a model: 1 keeps the box to the short
// high-frequency ranges.
int rangeBoxTightHigh(int boxId, const QuickControlTraits& traits);

// The gain sets of the toolbars: A (the first gain and TVG controls), B (the second), C (the
// single-channel set of system type 29).
enum class GainSet { A, B, C };
// The display channel a set's buttons act on for a display layout kind; none: no action.
std::optional<int> gainSetChannel(GainSet set, int displayLayout);

// The boxes of a set, as gainBoxes / tvgBoxes indices: its two boxes, and with third the
// third box of sets A and B.
std::span<const int> gainSetBoxes(GainSet set, bool third);

// The low- and high-frequency waterfalls' view channels whose speed correction the toolbar
// toggles, for a display layout kind.
int speedCorrectionViewChannel(int displayLayout, bool high);

}  // namespace qv
