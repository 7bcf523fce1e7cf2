#pragma once
// The steps of the pages' spin buttons. A spin button reports only the sign of its change, as
// the up-down control does: negative for the up arrow, positive for the down arrow, zero for
// nothing. The value stepped always comes from the record, never from the control.

#include <optional>
#include <span>

namespace qv {

// A value within 0.1 of a rung counts as that rung: up gives the first rung r with
// value < r - 0.1, else the top rung; down the last rung r with value > r + 0.1, else the
// bottom rung; a zero change gives nothing. The rungs rise.
std::optional<float> ladderStep(std::span<const float> rungs, float value, int delta);

// Up raises the value by step, down lowers it, bounded to min..max; a step at a limit still
// gives the (unchanged) value, so that it counts as a step. A zero change gives nothing.
std::optional<int> spinStep(int value, int delta, int step, int min, int max);

}  // namespace qv
