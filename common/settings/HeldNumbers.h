#pragma once
// Numbers a peer sends, held to the ranges the table of numeric keys gives the same values in
// a settings file: a field that is also a setting takes its key's row, one that is none a range
// of its own. A value outside (NaN and the infinities among them) is not taken: the field
// keeps the value in force, and the caller names what it kept in one line, as a settings
// file's value outside is told.

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qv::settings {

// A field's range: the row of key in section (in the variant named), or lo..hi where section
// is empty. The field holds the setting times scale.
struct FieldRange {
    std::string_view section;  // empty: lo..hi
    std::string_view key;
    std::string_view variant;
    double lo = 0;
    double hi = 0;
    double scale = 1;

    static constexpr FieldRange ofKey(std::string_view section, std::string_view key, std::string_view variant = {},
                                      double scale = 1) {
        return {section, key, variant, 0, 0, scale};
    }
    static constexpr FieldRange own(double lo, double hi) { return {{}, {}, {}, lo, hi, 1}; }

    // Whether the field's value lies in the range (never a NaN).
    bool holds(double value) const;
    // The range in the field's units as the operator is told it: "0..50", "1, 3, 5".
    std::string text() const;
};

// A number that lay outside its range.
struct OutsideField {
    std::string name;  // the field's name (the settings key, where it is one)
    double value;      // as it arrived
    std::optional<double> kept;  // the value in force, kept in its place (none: several, each kept)
    std::string range;
    bool whole = false;  // an integer field, named without an exponent
};

// Holds one field to its range: a value outside gives way to the one in force, and is noted.
template <class T>
void holdField(std::string_view name, T& field, T inForce, const FieldRange& range,
               std::vector<OutsideField>& outside) {
    const double value = static_cast<double>(field);
    if (range.holds(value)) return;
    outside.push_back({std::string(name), value, static_cast<double>(inForce), range.text(), std::is_integral_v<T>});
    field = inForce;
}

// The fields as one line names them: "BoxcarFilterLength nan (outside 0..50: 0.2 kept),
// MaxSwath inf (outside 10..800: 150 kept)".
std::string outsideFieldsText(const std::vector<OutsideField>& fields);

}  // namespace qv::settings
