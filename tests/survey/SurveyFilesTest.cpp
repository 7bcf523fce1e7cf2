// The survey and team files read with their defaults and accepted ranges and written with
// their keys in order, and the rule for names that become folder and file names.
#include "survey/SurveyFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "survey/SurveyNames.h"

namespace qv {
namespace {

using settings::IniDocument;

// Each case parses one key line alone under its section header, so the field it checks can only
// come from that line or from the reader's fallback.
TEST(SurveyFiles, ValuesOutsideTheirRangesReadAsTheDefaults) {
    // The rows sit on both sides of a limit: RangeLF=449.5 is kept but 450 reads as 150, and
    // Depth=999 is kept but 1000 reads as 1. A value out of range is replaced, not clamped, so
    // MaximumSpeed gives 5 for -1 and for 12, as it does for text that is no number. Hexadecimal
    // is accepted: 0x7 reads as 7.
    const struct {
        const char* line;  // in the section the key belongs to
        const char* section;
        // Exactly one of the two member pointers is set in each row; the other is null and must
        // not be applied.
        float SurveyRecord::*real;
        int32_t SurveyRecord::*integer;
        // A double holds the int32_t and the fractional expectations alike; the loop casts it to
        // the type of the field.
        double expected;
    } cases[] = {
        {"SurveyType=9", "Survey", nullptr, &SurveyRecord::surveyType, 3},
        {"SurveyType=0", "Survey", nullptr, &SurveyRecord::surveyType, 0},
        {"SurveyType=0x7", "Survey", nullptr, &SurveyRecord::surveyType, 7},
        {"DateTime=-5", "Survey", nullptr, &SurveyRecord::dateTime, 0},
        {"DateTime=1700000000", "Survey", nullptr, &SurveyRecord::dateTime, 1700000000},
        {"RangeLF=450", "Survey", &SurveyRecord::lowFrequencyRange, nullptr, 150},
        {"RangeLF=449.5", "Survey", &SurveyRecord::lowFrequencyRange, nullptr, 449.5},
        {"RangeHF=-1", "Survey", &SurveyRecord::highFrequencyRange, nullptr, 150},
        {"MaximumSpeed=-1", "Survey", &SurveyRecord::maximumSpeed, nullptr, 5},
        {"MaximumSpeed=12", "Survey", &SurveyRecord::maximumSpeed, nullptr, 5},
        {"MaximumSpeed=fast", "Survey", &SurveyRecord::maximumSpeed, nullptr, 5},
        {"MaximumRange=200", "Survey", &SurveyRecord::maximumRange, nullptr, 0},
        {"Depth=999", "Survey", &SurveyRecord::depth, nullptr, 999},
        {"Depth=1000", "Survey", &SurveyRecord::depth, nullptr, 1},
        {"DepthUnits=7", "Units", nullptr, &SurveyRecord::depthUnits, 1},
        {"RangeUnits=3", "Units", nullptr, &SurveyRecord::rangeUnits, 3},
        {"SpeedUnits=-1", "Units", nullptr, &SurveyRecord::speedUnits, 1},
    };
    for (const auto& c : cases) {
        const SurveyRecord r = readSurveyFile(IniDocument::parse(std::string("[") + c.section + "]\n" + c.line + "\n"));
        if (c.real) { EXPECT_FLOAT_EQ(r.*c.real, static_cast<float>(c.expected)) << c.line; }
        else EXPECT_EQ(r.*c.integer, static_cast<int32_t>(c.expected)) << c.line;
    }

    // The team reader follows the same rule for units: 4 is out of range and reads as 1, while 0
    // and 3 are kept.
    const TeamRecord team = readTeamFile(IniDocument::parse("[Units]\nRangeUnits=4\nDepthUnits=0\nSpeedUnits=3\n"));
    EXPECT_EQ(team.rangeUnits, 1);
    EXPECT_EQ(team.depthUnits, 0);
    EXPECT_EQ(team.speedUnits, 3);
}

TEST(SurveyFiles, FileNamesThatLeaveTheirFolderReadAsNone) {
    // DescriptionFile stands in both sections and fills two fields, descriptionFile from [Survey]
    // and teamDescriptionFile from [Team], so both are checked.
    const SurveyRecord r = readSurveyFile(IniDocument::parse(
        "[Survey]\nDescriptionFile=..\\..\\survey.ini\n"
        "[Team]\nLetterheadFile=C:\\Windows\\x.bmp\nLogoFile=../logo.okl\nColorPaletteFile=gray.okl\nDescriptionFile=..\n"));
    EXPECT_EQ(r.descriptionFile, "");
    EXPECT_EQ(r.letterheadFile, "");
    EXPECT_EQ(r.logoFile, "");
    // The plain name survives among refused ones: each key is judged by itself.
    EXPECT_EQ(r.paletteFile, "gray.okl");
    EXPECT_EQ(r.teamDescriptionFile, "");
    // A subfolder is refused too, although sub/gray.okl does not climb out of the folder.
    const TeamRecord t = readTeamFile(IniDocument::parse("[Team]\nName=Crew\nColorPaletteFile=sub/gray.okl\n"));
    EXPECT_EQ(t.name, "Crew");
    EXPECT_EQ(t.paletteFile, "");
}

TEST(SurveyFiles, WrittenKeysInOrderAndReadBack) {
    // Values such as surveyType 6, depth 0 and speedUnits 3 differ from the fallbacks 3, 1 and 1,
    // so a key that was lost or refused would not pass for one that was read.
    SurveyRecord r;
    r.name = "Harbour";
    r.surveyType = 6;
    r.dateTime = 1767225600;
    r.lowFrequencyRange = 80;
    r.highFrequencyRange = 40;
    r.maximumSpeed = 7;
    r.maximumRange = 0;
    r.depth = 0;
    r.descriptionFile = "Harbour.txt";
    r.teamName = "Crew";
    r.paletteFile = "gray.okl";
    r.rangeUnits = 0;
    r.depthUnits = 2;
    r.speedUnits = 3;
    const auto file = surveyFile(r);
    ASSERT_TRUE(file);
    // Comparing the whole text pins the key order, the six decimals and the blank line between
    // sections. Version=1 appears without being set in the record, and fields left unset are
    // written as empty keys.
    EXPECT_EQ(file->text(),
              "[Survey]\nName=Harbour\nSurveyType=6\nDateTime=1767225600\nVersion=1\nMaximumRange=0.000000\n"
              "RangeLF=80.000000\nRangeHF=40.000000\nMaximumSpeed=7.000000\nDepth=0.000000\n"
              "DescriptionFile=Harbour.txt\n\n"
              "[Team]\nName=Crew\nLetterheadFile=\nLogoFile=\nColorPaletteFile=gray.okl\nDescriptionFile=\n\n"
              "[Units]\nRangeUnits=0\nDepthUnits=2\nSpeedUnits=3\n");
    SurveyRecord back = readSurveyFile(*file);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.dateTime, r.dateTime);
    EXPECT_EQ(back.lowFrequencyRange, r.lowFrequencyRange);
    EXPECT_EQ(back.speedUnits, r.speedUnits);

    // In the team's own file [Team] also carries a Version, placed before DescriptionFile; the
    // [Team] section of a survey file has none.
    TeamRecord t{.name = "Crew", .descriptionFile = "Crew.txt", .letterheadFile = "head.bmp", .logoFile = "",
                 .paletteFile = "gray.okl", .rangeUnits = 1, .depthUnits = 0, .speedUnits = 2};
    const auto team = teamFile(t);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->text(),
              "[Team]\nName=Crew\nLetterheadFile=head.bmp\nLogoFile=\nColorPaletteFile=gray.okl\nVersion=1\n"
              "DescriptionFile=Crew.txt\n\n[Units]\nRangeUnits=1\nDepthUnits=0\nSpeedUnits=2\n");

    // Only the name changes from the record just written, so the refusal is due to its line break,
    // which would turn "Lines" into a line of its own.
    t.name = "Two\nLines";
    EXPECT_FALSE(teamFile(t)) << "a text that would break the file is not written";
}

TEST(SurveyNames, NamesThatAreNotOneEntryOfTheirFolder) {
    // Length passes at 127 characters and fails at 128. A dot or space at either end is refused,
    // while dots inside a name are fine, as in "a..b".
    const struct {
        std::string name;
        bool usable;
    } cases[] = {
        {"Harbour 2026", true},
        {"a..b", true},
        {std::string(127, 'x'), true},
        {"..\\x", false},
        {"a\\b", false},
        {"a/b", false},
        {".", false},
        {"..", false},
        {"x.", false},
        {".x", false},
        {" x", false},
        {"x ", false},
        {"a\tb", false},
        {std::string("a\x7f", 2), false},
        {"", false},
        {std::string(128, 'x'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(isUsableName(c.name), c.usable) << c.name;
}

}  // namespace
}  // namespace qv
