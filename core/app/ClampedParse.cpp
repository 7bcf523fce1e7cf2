/*
 * Reads edit-box numbers and clamps them to a range, where min must not exceed max.
 */
#include "core/app/ClampedParse.h"

#include <algorithm>

#include "common/text/OperatorNumber.h"

namespace qv {

std::optional<float> parseClampedFloat(std::string_view text, float min, float max) {
    const std::optional<double> value = readOperatorReal(text);
    if (!value) return std::nullopt;
    // Clamped before narrowing, so "1e999", read as infinity, gives max.
    return static_cast<float>(std::clamp(*value, static_cast<double>(min), static_cast<double>(max)));
}

std::optional<int> parseClampedInt(std::string_view text, int min, int max) {
    const std::optional<int64_t> value = readOperatorInteger(text);
    if (!value) return std::nullopt;
    // Clamped in 64 bits, so 5000000000 gives max instead of wrapping in the cast.
    return static_cast<int>(std::clamp<int64_t>(*value, min, max));
}

}  // namespace qv
