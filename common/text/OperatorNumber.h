#pragma once
// The one reading of a number an operator types, in every value box, page and dialog: the
// leading number of the text, decimal, after leading blanks and an optional sign, with its
// decimal part and exponent; anything after the number is ignored. Leading zeros never make
// octal ("010" is 10) and "0x10" reads 0. "inf", "infinity" and "nan" are no numbers: an operator
// cannot mean them, and a record that worker threads read must never take them. (Settings files
// keep their own "%i" reading: stored files may rely on it.)

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// The leading decimal number as a whole number: a decimal part or an exponent belongs to the
// number ("1e30" is 1e30, never 1; "2.5e3" is 2500), which is then rounded to the nearest
// whole number (halves away from zero) and saturated to the 64-bit range. None where
// readOperatorReal finds none.
std::optional<int64_t> readOperatorInteger(std::string_view text);

// The leading decimal number with an optional fraction and exponent; a number beyond the
// range of a double reads as an infinity of its sign (or 0 for a vanishing one), for the
// caller's clamp. None when the text starts with no digit or decimal point.
std::optional<double> readOperatorReal(std::string_view text);

}  // namespace qv
