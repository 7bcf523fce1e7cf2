// The table of numeric settings keys: every row is one the readers can apply (a range of its
// type, a fixed value inside it, a reason for every row of the whole type), its patterns name
// what they mean, and no name is claimed by two rows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/settings/NumericKeys.h"

namespace qv::settings {
namespace {

// Concrete names a pattern stands for: each "[a-b]" at both ends, each '*' empty and as a
// word, each '?' as a letter.
std::vector<std::string> samplesOf(std::string_view pattern) {
    // The list begins with one empty name so the first character has something to extend; starting
    // with no names, every later join would be empty too. Each step joins every name so far with
    // every choice, so "SBSonar[0-3]_[0-11]" ends as four names: SBSonar0_0, SBSonar0_11,
    // SBSonar3_0 and SBSonar3_11.
    std::vector<std::string> names{""};
    for (size_t p = 0; p < pattern.size();) {
        std::vector<std::string> choices;
        size_t next = p + 1;
        if (pattern[p] == '[') {
            // Relies on a '[' being followed by its ']', because the next position to read is
            // taken from where that bracket stands.
            const size_t end = pattern.find(']', p);
            const std::string inner(pattern.substr(p + 1, end - p - 1));
            const size_t dash = inner.find('-');
            // The ends stay text, so "[0-11]" gives "0" and "11", and numbers between them are not
            // sampled.
            choices = {inner.substr(0, dash), inner.substr(dash + 1)};
            next = end + 1;
        } else if (pattern[p] == '*') {
            choices = {"", "Word"};
        } else if (pattern[p] == '?') {
            choices = {"Q"};
        } else {
            choices = {std::string(1, pattern[p])};
        }
        std::vector<std::string> longer;
        for (const std::string& name : names)
            for (const std::string& c : choices) longer.push_back(name + c);
        names = longer;
        p = next;
    }
    return names;
}

// Labels a row in failure messages. The variant is added in parentheses when there is one, since
// rows with the same section and key can differ in nothing else that is printed.
std::string nameOf(const NumericKey& row) {
    return "[" + std::string(row.section) + "] " + std::string(row.key) +
           (row.variant.empty() ? "" : " (" + std::string(row.variant) + ")");
}

TEST(NumericKeys, EveryRowIsOneTheReadersCanApply) {
    // With an empty table the loop below would pass without having checked anything.
    ASSERT_FALSE(numericKeys().empty());
    for (const NumericKey& row : numericKeys()) {
        SCOPED_TRACE(nameOf(row));
        EXPECT_FALSE(row.note.empty()) << "every row says what the number is, or why every value works";
        EXPECT_LE(row.lo, row.hi);
        switch (row.type) {
            case NumberType::Int:
                EXPECT_GE(row.lo, std::numeric_limits<int32_t>::min());
                EXPECT_LE(row.hi, std::numeric_limits<int32_t>::max());
                // The bounds of an integer row must be whole numbers: a bound of 0.5 has the floor
                // 0 and fails.
                EXPECT_EQ(row.lo, std::floor(row.lo));
                EXPECT_EQ(row.hi, std::floor(row.hi));
                break;
            case NumberType::Hex:
                EXPECT_GE(row.lo, 0.0);
                // 4294967295 is 2^32 - 1, the largest value of 32 bits without a sign.
                EXPECT_LE(row.hi, 4294967295.0);
                break;
            case NumberType::Float:
                // The lowest float is the negated maximum; numeric_limits<float>::min() is the
                // smallest positive normal number and would be wrong as a lower limit.
                EXPECT_GE(row.lo, -std::numeric_limits<float>::max());
                EXPECT_LE(row.hi, std::numeric_limits<float>::max());
                break;
        }
        if (row.rule == Outside::WholeType) {
            EXPECT_TRUE(row.values.empty());
            // Every value of the type lies inside.
            const double low = row.type == NumberType::Float ? -std::numeric_limits<float>::max()
                                                             : row.type == NumberType::Hex ? 0.0
                                                                                           : std::numeric_limits<int32_t>::min();
            // The low end comes from the type and not from the row, so a row that turns away the
            // type's smallest value fails even if its own bounds agree with each other.
            EXPECT_TRUE(row.holds(low));
            EXPECT_TRUE(row.holds(row.hi));
            // The checks further down are for rows that limit their key; the last of them would
            // reject a whole-type row of integers or floats.
            continue;
        }
        if (row.rule == Outside::Fixed) {
            EXPECT_TRUE(row.holds(row.fixed)) << "the fixed value is one the key takes";
        }
        for (int32_t v : row.values) EXPECT_TRUE(row.holds(v));
        EXPECT_TRUE(row.values.empty() || row.rule != Outside::NearestEnd) << "a list of values has no nearest end";
        // A range narrower than the type: a row of the whole type says why instead.
        if (row.values.empty()) {
            // Both ends must equal the type's limits to count as whole, so a row narrowed at one
            // end, such as 0 up to the largest integer, passes.
            const bool wholeInt = row.type == NumberType::Int && row.lo == std::numeric_limits<int32_t>::min() &&
                                  row.hi == std::numeric_limits<int32_t>::max();
            const bool wholeFloat = row.type == NumberType::Float && row.lo == -std::numeric_limits<float>::max() &&
                                    row.hi == std::numeric_limits<float>::max();
            EXPECT_FALSE(wholeInt || wholeFloat);
        }
    }
}

// Rows are compared by address, so a lookup that lands on another row fails even if that row has
// the same contents. This needs numericKeys() and findNumericKey to work on the same stored table.
TEST(NumericKeys, EveryNameHasOneRow) {
    for (const NumericKey& row : numericKeys()) {
        for (const std::string& section : samplesOf(row.section)) {
            for (const std::string& key : samplesOf(row.key)) {
                SCOPED_TRACE(nameOf(row) + " as [" + section + "] " + key);
                // The row's own variant goes into the lookup, which lets rows for the same name
                // stand side by side when their variants differ.
                EXPECT_EQ(findNumericKey(section, key, row.variant), &row) << "another row claims the name first";
            }
        }
    }
}

// A pattern must cover the whole name, letter case aside. Ranges compare numbers and not digits:
// "[0-11]" takes 11 and refuses 12, while "[1-3]" refuses 12 although it starts with 1. A '?'
// needs a character, so "Message" alone does not match "Message?*". The palette row has more
// digits than 32 bits can hold and must still come out as no match.
TEST(NumericKeys, PatternsMatchTheNamesTheyStandFor) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"SBSonar[1-3]", "SBSonar2", true},        {"SBSonar[1-3]", "SBSonar0", false},
        {"SBSonar[1-3]", "SBSonar12", false},      {"SBSonar[1-3]", "SBSonar", false},
        {"SBSonar[0-3]_[0-11]", "SBSonar3_11", true}, {"SBSonar[0-3]_[0-11]", "SBSonar3_12", false},
        {"sbsonar0", "SBSonar0", true},            {"DirectPath0", "DirectPath02", false},
        {"*Position", "Position", true},           {"*Position", "LFloatingWaterfallPosition", true},
        {"*Position", "PositionX", false},         {"Message?*", "Message", false},
        {"Message?*", "MessageSonarData", true},   {"*Active", "cableCounterActive", true},
        {"palette[2-5]", "palette99999999999", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(matchesPattern(c.pattern, c.name), c.matches);
    }
    // Four numbers in the first range times twelve in the second make 48 names.
    EXPECT_EQ(patternNameCount("SBSonar[0-3]_[0-11]"), 48u);
    EXPECT_EQ(patternNameCount("Storage"), 1u);
    EXPECT_EQ(patternNameCount("*Position"), 0u) << "open-ended";
}

TEST(NumericKeys, RangesAreToldAsTheOperatorReadsThem) {
    // A plain range is told as its two ends, a list of values as the values themselves. The
    // pointers are asserted before use because a failed lookup gives null.
    const NumericKey* speed = findNumericKey("Motif", "WaterSoundSpeed");
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->rangeText(), "1400..1700");
    const NumericKey* baud = findNumericKey("General", "KPBaud");
    ASSERT_NE(baud, nullptr);
    EXPECT_EQ(baud->rangeText(), "2400, 4800, 9600, 14400, 19200, 38400, 57600, 115200");
    const NumericKey* rate = findNumericKey("Responder", "TriggerRate");
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->rangeText(), "0.125..5");
    EXPECT_EQ(findNumericKey("General", "NoSuchKey"), nullptr);
    // A lookup without a variant does not fall back to a row that has one; the caller has to name
    // the variant to get its range.
    EXPECT_EQ(findNumericKey("Print0", "BasePort"), nullptr) << "its range depends on the printer model";
    EXPECT_NE(findNumericKey("Print0", "BasePort", "with control link"), nullptr);
}

}  // namespace
}  // namespace qv::settings
