#include "core/app/ClampedParse.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qv {

std::optional<float> parseClampedFloat(std::string_view text, float min, float max) {
    std::string s(text);
    char* end = nullptr;
    float value = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || std::isnan(value)) return std::nullopt;
    return std::clamp(value, min, max);
}

std::optional<int> parseClampedInt(std::string_view text, int min, int max) {
    std::string s(text);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(s.c_str(), &end, 0);  // base 0: "%i" rules
    if (end == s.c_str()) return std::nullopt;
    // Out-of-range text clamps like any other large value instead of wrapping.
    return static_cast<int>(std::clamp<long long>(value, min, max));
}

}  // namespace qv
