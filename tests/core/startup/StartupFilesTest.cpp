/*
 * Checks how start-up finds its base folder and, from there, the system type number.
 * readBaseFolder reads the start-up INI file, turning to the one in the Windows folder when the
 * first gives an empty value; its result then leads to systemType.ncf, whose text is parsed into a
 * number. The fixture makes a temporary folder the working folder and puts drive C beneath it, so
 * both places can be filled with test files.
 */
#include <gtest/gtest.h>

#include "common/settings/ProfileFiles.h"
#include "core/startup/StartupFiles.h"
#include "tests/core/startup/StartupFixture.h"

namespace qv::startup {
namespace {

using test::StartupFolderTest;

// Digits are read after leading blanks and a sign, up to the first other character, so 4abc gives
// 4. No digits there gives 0, as in "- 4"; a value outside 0..75 gives 76, even one too long for
// an integer.
TEST(SystemTypeText, NumbersInAndOutOfTheTable) {
    struct Case {
        const char* text;
        int type;
    } cases[] = {
        {"15", 15},          {" 15\n", 15},      {"0", 0},           {"75", 75},
        {"76", 76},          {"200", 76},        {"-1", 76},         {"-0", 0},
        {"abc", 0},          {"", 0},            {"+4", 4},          {"4abc", 4},
        {"99999999999999999999", 76},            {"-99999999999999999999", 76},
        {"- 4", 0},          {"\n\t 11 12", 11},
    };
    for (const auto& c : cases) EXPECT_EQ(parseSystemTypeText(c.text), c.type) << '"' << c.text << '"';
}

class StartupFiles : public StartupFolderTest {};

TEST_F(StartupFiles, BaseFolderComesFromTheStartupIniFile) {
    writeStartupIni("BaseFolder=.\\survey");
    EXPECT_EQ(readBaseFolder(profile), ".\\survey");
    // Reading the folder also leaves the profile set to the file that supplied it.
    EXPECT_EQ(profile.applicationProfile(), ".\\PelworthQuorvane.ini");
}

TEST_F(StartupFiles, WithoutAStartupIniFileTheBaseFolderIsTheWorkingFolder) {
    // A missing file gives a dot, unlike a present but empty entry, which can end as an empty
    // string.
    EXPECT_EQ(readBaseFolder(profile), ".");
}

TEST_F(StartupFiles, AnEmptyBaseFolderFallsBackToTheWindowsFolderFile) {
    writeStartupIni("BaseFolder=");
    writeStartupIni("BaseFolder=C:\\Survey", /*fallback=*/true);
    EXPECT_EQ(readBaseFolder(profile), "C:\\Survey");
    EXPECT_EQ(profile.applicationProfile(), "C:\\Windows\\PelworthQuorvane.ini");
}

TEST_F(StartupFiles, EmptyInBothFilesLeavesNoBaseFolderAndFilesInTheWorkingFolder) {
    writeStartupIni("BaseFolder=");
    writeStartupIni("BaseFolder=", /*fallback=*/true);
    std::string base = readBaseFolder(profile);
    EXPECT_EQ(base, "");
    EXPECT_EQ(systemTypeFilePath(base), "systemType.ncf");
    tmp.write("systemType.ncf", "4\n");
    EXPECT_EQ(readSystemType(base), 4);
}

TEST_F(StartupFiles, SystemTypeFileInTheBaseFolder) {
    EXPECT_EQ(systemTypeFilePath(".\\survey"), ".\\survey\\systemType.ncf");
    EXPECT_EQ(readSystemType(".\\survey"), 0) << "no file: playback only";
    tmp.write("survey/systemType.ncf", "14");
    EXPECT_EQ(readSystemType(".\\survey"), 14);
    tmp.write("drives/C/Survey/systemType.ncf", "200");
    EXPECT_EQ(readSystemType("C:\\Survey"), 76);
    // A folder where the file should be cannot be read as a number.
    std::filesystem::create_directories(tmp.path() / "odd" / "systemType.ncf");
    EXPECT_EQ(readSystemType(".\\odd"), 0);
}

}  // namespace
}  // namespace qv::startup
