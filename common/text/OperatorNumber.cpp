#include "common/text/OperatorNumber.h"

#include "common/numeric/SaturatingInt.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace qv {

namespace {

// Leading blanks, then an optional sign; returns the rest and whether the sign was '-'.
std::string_view skipBlanksAndSign(std::string_view text, bool& negative) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f'))
        ++i;
    negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    return text.substr(i);
}

}  // namespace

std::optional<int64_t> readOperatorInteger(std::string_view text) {
    bool negative = false;
    const std::string_view digits = skipBlanksAndSign(text, negative);
    size_t n = 0;
    while (n < digits.size() && digits[n] >= '0' && digits[n] <= '9') ++n;
    // A decimal part or an exponent belongs to the number: read as a real one and rounded.
    // Plain digits are read exactly (a double holds only 53 bits of them).
    if (n < digits.size() && (digits[n] == '.' || digits[n] == 'e' || digits[n] == 'E')) {
        const std::optional<double> real = readOperatorReal(text);
        if (!real) return std::nullopt;
        return saturatingInt<int64_t>(*real, Rounding::Nearest);
    }
    if (n == 0) return std::nullopt;
    // Read as the magnitude, so that the most negative value fits; saturate beyond.
    uint64_t magnitude = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + n, magnitude);
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (result.ec == std::errc::result_out_of_range || magnitude > limit) magnitude = limit;
    if (!negative) return static_cast<int64_t>(magnitude);
    return magnitude == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
}

std::optional<double> readOperatorReal(std::string_view text) {
    bool negative = false;
    const std::string_view rest = skipBlanksAndSign(text, negative);
    // Digits with at most one decimal point, then an optional exponent: no "inf" or "nan".
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // A negative exponent means too small (zero), else too large (clamped by the caller).
        const std::string_view number(rest.data(), static_cast<size_t>(end - rest.data()));
        const size_t e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

}  // namespace qv
