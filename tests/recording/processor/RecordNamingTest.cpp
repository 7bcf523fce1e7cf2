/*
 * Tests the text rules that turn a record name into the next one, and those that match, join and
 * stamp names. Tables pair an input with its exact result, the limits of each counter included.
 */
#include "recording/processor/RecordNaming.h"

#include <gtest/gtest.h>

#include <string>

#include "core/clock/TimeStamp.h"

namespace qv::naming {
namespace {

struct Pair {
    const char* in;
    const char* out;
};

// Exactly two digits after the dash count: 07 becomes 08, while 99 has no two-digit successor and
// 5 or 7a is no counter, so -01 is appended.
TEST(RecordNamingTest, DashCounter) {
    const Pair cases[] = {
        {"Line-07", "Line-08"}, {"Line-09", "Line-10"}, {"Line-99", "Line-99-01"}, {"Line", "Line-01"},
        {"L-5", "L-5-01"},      {"Line-7a", "Line-7a-01"}, {"D:\\Rec\\A-19", "D:\\Rec\\A-20"}, {"", "-01"},
    };
    for (const Pair& p : cases) EXPECT_EQ(dashIncrement(p.in), p.out) << p.in;
}

// Three or four digits after the last dot go up with their width kept; a dot in a folder name, as
// in survey.data, starts no counter.
TEST(RecordNamingTest, CounterOfANewFileSet) {
    const Pair cases[] = {
        {"Line", "Line.001"},
        {"Line.041", "Line.042"},
        {"Line.999", "Line.999.001"},
        {"Line.0041", "Line.0042"},
        {"Line.0999", "Line.0999.001"},  // the four-digit counter stops at 999
        {"Line.ab", "Line.ab.001"},
        {"Line.4x1", "Line.4x1.001"},
        {"Line.00001", "Line.00001.001"},
        {"C:\\survey.data\\Line", "C:\\survey.data\\Line.001"},
        {"C:\\a.b\\Line.007", "C:\\a.b\\Line.008"},
    };
    for (const Pair& p : cases) EXPECT_EQ(nextCounterName(p.in), p.out) << p.in;
}

TEST(RecordNamingTest, ReplacementOfATakenName) {
    const Pair plain[] = {
        {"20260101120000", "20260101120000.001"},
        {"20260101120000.001", "20260101120000.002"},
        {"Line.0041", "Line.0041.001"},  // only three digits count here
        {"Line.999", "Line.999.001"},
    };
    for (const Pair& p : plain) EXPECT_EQ(nextTakenName(p.in, false), p.out) << p.in;
    EXPECT_EQ(nextTakenName("Line-03", true), "Line-04");
}

TEST(RecordNamingTest, CounterNamesAreCutAt255Characters) {
    const std::string longBase(255, 'x');
    // 255 characters plus .001 make 259, cut back to the same 255, so a loop that waits for a new
    // name would not end here.
    EXPECT_EQ(nextCounterName(longBase), longBase) << "a cut name can stop changing";
    EXPECT_EQ(nextCounterName(std::string(300, 'y')).size(), kMaxCounterNameChars);
}

TEST(RecordNamingTest, MatchedNameOfAPlayListEntry) {
    const Pair cases[] = {
        {"Line5_Stave.okd", "Line5_"}, {"Line5.okd", "Line5"}, {"a.b.okd", "a.b"},
        {"NoDot", "NoDot"},            {"StaveStave1.okd", "1"},
    };
    // The text from the last dot on goes, and so does every Stave: StaveStave1.okd leaves 1.
    for (const Pair& p : cases) EXPECT_EQ(matchedName(p.in), p.out) << p.in;
}

TEST(RecordNamingTest, JoinAndStamp) {
    EXPECT_EQ(joinBase("D:\\Rec", "Line"), "D:\\Rec\\Line");
    EXPECT_EQ(joinBase("D:\\Rec", "Line", "//"), "D:\\Rec//Line");
    EXPECT_EQ(joinBase("", "Line"), "Line");
    EXPECT_EQ(dateTimeStamp(utcSecondsFromCivil(2026, 3, 7, 4, 5, 9)), "20260307040509");
    // Zero is the start of 1970 in UTC; a local time offset would change this text.
    EXPECT_EQ(dateTimeStamp(0), "19700101000000");
}

}  // namespace
}  // namespace qv::naming
