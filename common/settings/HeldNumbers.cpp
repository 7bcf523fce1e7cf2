/*
 * Tests a number against its field's range and words the result for the operator, taking the
 * bounds from the key's row in the numeric-key table or, when section is empty, from lo and hi.
 */
#include "common/settings/HeldNumbers.h"

#include <cstdio>

#include "common/settings/NumericKeys.h"

namespace qv::settings {

namespace {

// %g turns 1234567 into 1.23457e+06; whole prints its digits in full.
std::string number(double v, bool whole = false) {
    char buf[48];
    std::snprintf(buf, sizeof buf, whole ? "%.0f" : "%g", v);
    return buf;
}

}  // namespace

bool FieldRange::holds(double value) const {
    // A NaN fails both comparisons and so lies outside.
    if (section.empty()) return value >= lo && value <= hi;
    // The row is in the setting's units: with scale 10, a field value of 50 is tested as 5.
    const NumericKey* row = findNumericKey(section, key, variant);
    // A key without its row would be a fault of the caller's table; its tests find it.
    return row && row->holds(value / scale);
}

std::string FieldRange::text() const {
    if (section.empty()) return number(lo) + ".." + number(hi);
    const NumericKey* row = findNumericKey(section, key, variant);
    if (!row) return "no range";
    if (scale == 1 || !row->values.empty()) return row->rangeText();
    return number(row->lo * scale) + ".." + number(row->hi * scale);
}

std::string outsideFieldsText(const std::vector<OutsideField>& fields) {
    std::string text;
    for (const OutsideField& f : fields) {
        if (!text.empty()) text += ", ";
        text += f.name + " " + number(f.value, f.whole) + " (outside " + f.range + ": " +
                (f.kept ? number(*f.kept, f.whole) : std::string("the values in force")) + " kept)";
    }
    return text;
}

}  // namespace qv::settings
