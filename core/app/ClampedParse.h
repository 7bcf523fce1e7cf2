#pragma once
// The number parsers of the control pages' and dialogs' edit boxes: one value read from the
// start of the text as an operator types it (decimal, common/text/OperatorNumber.h: "010" is
// 10, "0x10" is 0, trailing text ignored), clamped to the box's range instead of wrapping.
// Text that holds no number, "nan", "inf" and "infinity" give none: the caller keeps and
// shows the value in force.

#include <optional>
#include <string_view>

namespace qv {

std::optional<float> parseClampedFloat(std::string_view text, float min, float max);
std::optional<int> parseClampedInt(std::string_view text, int min, int max);

}  // namespace qv
