// What an operator types: the one reading of numbers, and names cleaned of the characters a
// file name may not hold.

#include <gtest/gtest.h>

#include <cmath>

#include "common/text/IllegalCharacters.h"
#include "common/text/OperatorNumber.h"
#include "platform/MessageBoxService.h"

namespace qv {
namespace {

// Unlike the settings readers, this reading is decimal throughout: "010" is ten, and "0x10" stops
// at the x and gives 0. Leading blanks, a plus sign and trailing text are accepted, but without a
// digit there is no number.
TEST(OperatorNumber, DecimalLeadingNumberWithoutInfinitiesOrNaN) {
    struct Case {
        const char* text;
        std::optional<int64_t> integer;
        std::optional<double> real;
    };
    // Whole numbers too large for 64 bits stop at the nearest end of the type. An exponent without
    // digits is dropped, so "1e" is 1. "1e999" overflows to infinity as a real, whereas the typed
    // word "inf" is no number at all.
    const Case cases[] = {
        {"010", 10, 10.0},
        {"09", 9, 9.0},
        {"0x10", 0, 0.0},
        {"-12abc", -12, -12.0},
        {"  +7 dB", 7, 7.0},
        // A decimal part and an exponent belong to the number in a whole-number reading too:
        // rounded to the nearest whole number, halves away from zero.
        {"12.75", 13, 12.75},
        {"12.25 m", 12, 12.25},
        {"2.5", 3, 2.5},
        {"-2.5", -3, -2.5},
        {".5", 1, 0.5},
        {"2.5e3", 2500, 2500.0},
        {"7e2 dB", 700, 700.0},
        {"1e30", INT64_MAX, 1e30},
        {"-1e30", INT64_MIN, -1e30},
        {"1e", 1, 1.0},
        {"e5", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"-Infinity", std::nullopt, std::nullopt},
        {"99999999999999999999999", INT64_MAX, 1e23},
        {"-99999999999999999999999", INT64_MIN, -1e23},
        {"1e999", INT64_MAX, HUGE_VAL},
        {"-1e999", INT64_MIN, -HUGE_VAL},
        {"1e-999", 0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readOperatorInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(readOperatorReal(c.text), c.real) << c.text;
    }
}

// The Disk page's list: the control characters but backspace and carriage return, then the
// characters a file name cannot hold, the space included.
const std::string kFileNameList = [] {
    // Counts from 1, leaving out the zero character, and adds 29 control characters. The backslash
    // is not in the list, and the space stands just before the question mark, which decides the
    // order in which the two are reported.
    std::string s;
    for (int c = 1; c < 32; ++c)
        if (c != 8 && c != 13) s += static_cast<char>(c);
    return s + "\"*+,/;:<=>[]{}| ?";
}();

// The count covers every character taken out, while the report names each kind once, in list order
// and with a blank on either side. "a?b c?d" loses three characters but reports two, and the space
// shows up as three blanks in a row.
TEST(IllegalCharacters, RemovedAndListedOnceEachInTheListsOrder) {
    const CleanedText two = removeIllegalCharacters("line 01?", kFileNameList);
    EXPECT_EQ(two.text, "line01");
    EXPECT_EQ(two.removed, 2);
    EXPECT_EQ(illegalCharactersMessage(two, "Filename"), "Illegal Characters in Filename: \n    ? ");

    const CleanedText many = removeIllegalCharacters("a?b c?d", kFileNameList);
    EXPECT_EQ(many.text, "abcd");
    EXPECT_EQ(many.found, "    ? ") << "the space before the question mark, each once";
    EXPECT_EQ(many.removed, 3);

    const CleanedText one = removeIllegalCharacters("D:\\Survey\\line*01", kFileNameList);
    EXPECT_EQ(one.text, "D\\Survey\\line01") << "the colon goes, the backslashes stay";
    EXPECT_EQ(one.removed, 2);

    // Backspace and carriage return were left out of the list, so they survive the cleaning.
    const CleanedText single = removeIllegalCharacters("line/01\b\r", kFileNameList);
    EXPECT_EQ(single.text, "line01\b\r");
    EXPECT_EQ(illegalCharactersMessage(single, "Filename"), "Illegal Character in Filename:  / ");

    const CleanedText clean = removeIllegalCharacters("line01", kFileNameList);
    EXPECT_EQ(clean.removed, 0);
    // With nothing removed the message is empty.
    EXPECT_EQ(illegalCharactersMessage(clean, "Filename"), "");
}

// The first call must leave the records empty, which is why they are cleared beforehand; the
// second then accounts for the single box. The cleaned text is returned either way, and the box
// merely reports what went.
TEST(IllegalCharacters, TheFilterTellsTheOperatorOnlyWhenSomethingWent) {
    auto& boxes = platform::MessageBoxService::instance();
    boxes.setRecording(true);
    boxes.clearRecords();
    EXPECT_EQ(filterIllegalCharacters("team one", "\"*?", "name"), "team one") << "this list keeps the space";
    EXPECT_TRUE(boxes.records().empty());
    EXPECT_EQ(filterIllegalCharacters("team*", "\"*?", "name"), "team");
    ASSERT_EQ(boxes.records().size(), 1u);
    EXPECT_EQ(boxes.records()[0].caption, "Input Error");
    EXPECT_EQ(boxes.records()[0].text, "Illegal Character in name:  * ");
    EXPECT_EQ(boxes.records()[0].icon, platform::BoxIcon::Error);
    boxes.clearRecords();
}

}  // namespace
}  // namespace qv
