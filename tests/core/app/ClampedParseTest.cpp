#include <gtest/gtest.h>

#include "core/app/ClampedParse.h"

namespace qv {
namespace {

// Operator input is decimal: leading zeros never read octal, "0x" is a 0 followed by text.
TEST(ClampedParse, Integers) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"150", 100}, {"-5", 0},  {"42", 42},   {"0x10", 0},  {"010", 10},  {"09", 9},
        {" 7abc", 7}, {"-12abc", 0}, {"abc", std::nullopt}, {"", std::nullopt}, {"99999999999999999999", 100},
        {"nan", std::nullopt}, {"inf", std::nullopt}, {"-infinity", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseClampedInt(c.text, 0, 100), c.value) << c.text;
    EXPECT_EQ(parseClampedInt("-12abc", -699, 699), -12);
}

TEST(ClampedParse, Floats) {
    EXPECT_EQ(parseClampedFloat("2.5", 0.f, 10.f), 2.5f);
    EXPECT_EQ(parseClampedFloat("12", 0.f, 10.f), 10.f);
    EXPECT_EQ(parseClampedFloat("-1e9", 0.f, 10.f), 0.f);
    EXPECT_EQ(parseClampedFloat("1e999", 0.f, 10.f), 10.f) << "a number too large is still a number";
    EXPECT_EQ(parseClampedFloat("x", 0.f, 10.f), std::nullopt);
    // Never a NaN or an infinity for a record that worker threads read.
    for (const char* text : {"nan", "NAN", "inf", "-inf", "infinity", "Infinity", " +inf"})
        EXPECT_EQ(parseClampedFloat(text, 0.f, 10.f), std::nullopt) << text;
}

}  // namespace
}  // namespace qv
