#pragma once
// Every number the three programs read from their settings files, with what each may hold.
//
// The number readers of ProfileSection look each key up here: a value outside the row's
// range gives the row's rule (the nearest end, the reader's default, or a fixed value) and the
// operator is told once per file and key; a row of the whole type says why every value of the
// type works where the number goes. A key a program reads that has no row is read as it
// stands (and the census test of the programs fails on it).
//
// Sections and keys match without regard to case, as the store finds them. In a pattern,
// "[a-b]" stands for a decimal number from a to b ("SBSonar[1-3]", "palette[2-5]"); any other
// character stands for itself, except '?' (any one character) and '*' (any run of them,
// "*Position": every window's placement section). A key whose range depends on what else the program holds (the
// printer model, the system type's printer) has one row per case, each named by its variant,
// and its reader names the variant in force.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::settings {

enum class NumberType : uint8_t {
    Int,    // signed 32-bit, read as "%i" reads it
    Hex,    // unsigned 32-bit, written in hex
    Float,  // 32-bit float, finite
};

// What a value outside the row's range becomes.
enum class Outside : uint8_t {
    NearestEnd,  // the nearest end of the range
    Default,     // the reader's default (the program's own value for the key)
    Fixed,       // the row's fixed value, whatever the reader's default
    WholeType,   // no range: every value of the type works (the note says why)
};

struct NumericKey {
    std::string_view section;  // pattern
    std::string_view key;      // pattern
    NumberType type;
    double lo;
    double hi;
    Outside rule;
    double fixed;                    // Outside::Fixed only
    std::span<const int32_t> values;  // when not empty, only these values (within lo..hi) are taken
    std::string_view note;           // what the number is, or why the whole type works
    std::string_view variant = {};   // the case the row holds for; empty: every case

    // Whether value lies in the row's range (and among its values, when it has a list).
    bool holds(double value) const;
    // The range as the operator is told of it: "1..500", or the values "2400, 4800, 9600".
    std::string rangeText() const;
};

// The table, in the order of its sections.
std::span<const NumericKey> numericKeys();

// The row of the section's key in the variant named (empty: the row for every case); null when
// the table has none.
const NumericKey* findNumericKey(std::string_view section, std::string_view key, std::string_view variant = {});

// Whether a concrete name matches a pattern.
bool matchesPattern(std::string_view pattern, std::string_view name);

// How many concrete names a pattern stands for ("SBSonar[0-3]_[0-7]": 32); 0 for one with '*'
// or '?', which stands for any number of names.
size_t patternNameCount(std::string_view pattern);

}  // namespace qv::settings
