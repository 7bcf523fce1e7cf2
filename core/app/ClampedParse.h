#pragma once
// The number parsers of the control pages' edit boxes: one value scanned from the start of
// the text, clamped to the page's range. Integers read as C's "%i" does (0x10 is 16, 010 is 8).

#include <optional>
#include <string_view>

namespace qv {

std::optional<float> parseClampedFloat(std::string_view text, float min, float max);
std::optional<int> parseClampedInt(std::string_view text, int min, int max);

}  // namespace qv
