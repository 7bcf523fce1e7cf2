/*
 * Feeds text and a scanf-style format to the two range parsers and checks both the valid flag and
 * the number. A number outside the limits stays valid and comes back as the nearer limit, so 250
 * in 0 to 100 reads as 100. Text that does not fit the format, or a format that cannot give one
 * number of the wanted kind, is invalid.
 */
#include <gtest/gtest.h>

#include "core/app/RangeParse.h"

namespace qv {
namespace {

TEST(RangeParse, Integers) {
    struct Case {
        const char* text;
        const char* format;
        bool valid;
        int value;
    } cases[] = {
        {"250", "%i", true, 100},
        {"42", "%d", true, 42},
        {"-7", "%i", true, 0},
        {"abc", "%i", false, 0},
        {"", "%i", false, 0},
        {"x5", "%i", false, 0},            // leading text the format does not expect
        {"12 metres", "%d", true, 12},     // trailing text ignored
        {"Range: 30", "Range: %d", true, 30},
        {"Range:30", "Range: %d", true, 30},  // a blank in the format matches none too
        {"Rng: 30", "Range: %d", false, 0},
        {"5", "%f", false, 0},             // a real conversion reads no integer
        {"5", "%d %d", false, 0},          // two values cannot be one
        {"5%", "%d%%", true, 5},
    };
    for (const auto& c : cases) {
        const IntInRange r = parseIntInRange(c.text, c.format, 0, 100);
        EXPECT_EQ(r.valid, c.valid) << c.text << " / " << c.format;
        // The value is compared for valid results only; the 0 in the invalid rows is a filler and
        // promises nothing about what the parser leaves there.
        if (c.valid) { EXPECT_EQ(r.value, c.value) << c.text << " / " << c.format; }
    }
}

TEST(RangeParse, Floats) {
    struct Case {
        const char* text;
        bool valid;
        float value;
    } cases[] = {
        {"-3.5", true, 0.0f}, {"2.25", true, 2.25f}, {"12", true, 10.0f},
        {"nan", false, 0},    {"abc", false, 0},     {"7.5 dB", true, 7.5f},
    };
    for (const auto& c : cases) {
        const FloatInRange r = parseFloatInRange(c.text, "%f", 0.0f, 10.0f);
        EXPECT_EQ(r.valid, c.valid) << c.text;
        if (c.valid) { EXPECT_FLOAT_EQ(r.value, c.value) << c.text; }
    }
    // The double conversion is accepted too, although the result is a float.
    EXPECT_TRUE(parseFloatInRange("1e3", "%lf", 0.0f, 5000.0f).valid);
    EXPECT_FALSE(parseFloatInRange("1", "%d", 0.0f, 5.0f).valid);
}

}  // namespace
}  // namespace qv
