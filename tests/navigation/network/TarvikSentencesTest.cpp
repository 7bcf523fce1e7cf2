// The survey system's sentences as they are parsed: the survey record and the note, their
// time field, and the sentences that are dropped.
#include "navigation/network/TarvikSentences.h"

#include <gtest/gtest.h>

#include <string>

#include "core/clock/TimeStamp.h"

namespace qv {
namespace {

// Checks the parsers of the survey system's text sentences: one for records, one for notes and one
// for their time field. Each test builds a sentence as a string, passes it to a parser and looks
// at the optional that comes back, which holds the fields or is empty when the sentence is
// dropped. The two strings here are shared; the half second in kTime is what gives 500
// milliseconds.
const std::string kTime = "2023-02-07T01:41:06.5Z";
const std::string kRecord = "$KQSSS," + kTime + ",1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB\r\n";

// The first thirteen numbers all differ, so a value stored in the wrong field shows up. The sixth
// goes to the range and the seventh to the bearing; the fourteenth is the valid flag.
TEST(TarvikSentencesTest, ASurveyRecordGivesEveryFieldWithSixAndSevenSwapped) {
    const auto r = parseSurveyRecord(kRecord);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->time, utcSecondsFromCivil(2023, 2, 7, 1, 41, 6));
    EXPECT_EQ(r->milliseconds, 500);
    EXPECT_EQ(r->sensorY, 1);
    EXPECT_EQ(r->sensorX, 2);
    EXPECT_EQ(r->shipY, 3);
    EXPECT_EQ(r->shipX, 4);
    EXPECT_EQ(r->shipGyro, 5);
    EXPECT_EQ(r->rangeToSensor, 6);
    EXPECT_EQ(r->bearingToSensor, 7);
    EXPECT_EQ(r->sensorSpeed, 8);
    EXPECT_EQ(r->eventNumber, 9u);
    EXPECT_EQ(r->shipSpeed, 10);
    EXPECT_EQ(r->cableOut, 11);
    EXPECT_EQ(r->number12, 12);
    EXPECT_EQ(r->shipDepth, 13);
    EXPECT_EQ(r->valid, 1);
    EXPECT_EQ(r->text, "AB");
}

struct RecordCase {
    const char* name;
    std::string sentence;
    bool parsed;
};

TEST(TarvikSentencesTest, SurveyRecordsThatReadAndThatAreDropped) {
    const std::string lead = "$KQSSS," + kTime + ",";
    // In the first case AB stands where the fourteenth number is due. 2100-01-01 is 4102444800
    // seconds, which would fit an unsigned 32-bit count but is past the signed limit of
    // 2147483647.
    const RecordCase cases[] = {
        {"thirteen numbers", lead + "1,2,3,4,5,6,7,8,9,10,11,12,13,AB\r\n", false},
        {"no word", lead + "1,2,3,4,5,6,7,8,9,10,11,12,13,1,\r\n", false},
        {"no line end needed", lead + "1,2,3,4,5,6,7,8,9,10,11,12,13,0,AB", true},
        {"blanks before numbers", lead + " 1, 2,3,4,5,6,7,8,9,10,11,12,13,1, AB", true},
        {"nothing after the time", "$KQSSS," + kTime + ",", false},
        {"time that does not read", "$KQSSS,yesterday,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB", false},
        {"month 13", "$KQSSS,2023-13-07T01:41:06Z,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB", false},
        {"year past 32-bit seconds", "$KQSSS,2100-01-01T00:00:00Z,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB", false},
        {"huge year", "$KQSSS,1e30-01-01T00:00:00Z,1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB", false},
        // The event number is a 32-bit count: a value that does not truncate into it.
        {"event number 2^32", lead + "1,2,3,4,5,6,7,8,4294967296,10,11,12,13,1,AB", false},
        {"negative event number", lead + "1,2,3,4,5,6,7,8,-3,10,11,12,13,1,AB", false},
        {"event number not a number", lead + "1,2,3,4,5,6,7,8,nan,10,11,12,13,1,AB", false},
        {"largest event number", lead + "1,2,3,4,5,6,7,8,4294967295,10,11,12,13,1,AB", true},
        {"another id", "$KQNTE," + kTime + ",1,2,3,4,5,6,7,8,9,10,11,12,13,1,AB", false},
    };
    for (const RecordCase& c : cases) EXPECT_EQ(parseSurveyRecord(c.sentence).has_value(), c.parsed) << c.name;
}

// A word that is too long is cut, not dropped. A valid flag of 0 does not drop the record either;
// it is passed on as read.
TEST(TarvikSentencesTest, TheTrailingWordKeepsAtMost299Characters) {
    const auto r = parseSurveyRecord("$KQSSS," + kTime + ",1,2,3,4,5,6,7,8,9,10,11,12,13,0," + std::string(400, 'w'));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->text, std::string(kMaxSurveyWord, 'w'));
    EXPECT_EQ(r->valid, 0);
}

// The float nearest to 12.346 is about 12.3459997, so its fraction gives 345.9997 and is cut to
// 345. A fraction of .999 must not round up into the next second.
TEST(TarvikSentencesTest, MillisecondsAreTheFractionInSinglePrecision) {
    EXPECT_EQ(parseTarvikTime("2023-02-07T01:41:12.346Z")->milliseconds, 345);
    EXPECT_EQ(parseTarvikTime("2023-02-07T01:41:12Z")->milliseconds, 0);
    EXPECT_EQ(parseTarvikTime("1970-01-01T00:00:00.999Z")->seconds, 0);
    EXPECT_FALSE(parseTarvikTime("2023-02-07T01:41"));
}

// The note ends before the carriage return, which is not part of it. A survey record, by contrast,
// reads without any line end.
TEST(TarvikSentencesTest, ANoteNeedsItsCarriageReturn) {
    const auto note = parseSurveyNote("$KQNTE," + kTime + ",Survey line 12\r\n");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->note, "Survey line 12");
    EXPECT_EQ(note->milliseconds, 500);
    EXPECT_FALSE(parseSurveyNote("$KQNTE," + kTime + ",Survey line 12"));
    EXPECT_FALSE(parseSurveyNote("$KQNTE," + kTime + ",\r\n")) << "an empty note";
    EXPECT_FALSE(parseSurveyNote("$KQNTE,noon,Survey line 12\r\n"));
}

}  // namespace
}  // namespace qv
