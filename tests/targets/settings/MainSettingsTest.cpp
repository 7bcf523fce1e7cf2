/*
 * Checks how the main settings and the window position are read from an ini file and written back.
 * Each test writes or names a file in its own temporary folder, loads it into a fresh object and
 * compares the fields. Where saving matters, the file is then read again, either as raw text or
 * through a second object, so that a value left in memory cannot pass for a stored one. The key
 * order in the file is part of what is checked.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "targets/settings/MainPosition.h"
#include "targets/settings/MainSettings.h"
#include "tests/support/TempDir.h"

namespace qv::glimmark {
namespace {

// The keys of a section in file order.
std::vector<std::string> keysOf(const std::string& text, const std::string& section) {
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // Without this a file with CR LF line ends would give "[Main]\r", which never equals the
        // section header looked for.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        // The key ends at the first "=", so a value may hold more of them: "a=b=c" gives "a".
        if (inside && line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

TEST(MainSettings, EmptyFileGivesDefaultsAndSaveWritesEveryKeyInOrder) {
    test::TempDir tmp;
    const std::string ini = tmp.write("target.ini", "");
    MainSettings s;
    s.load(ini);
    EXPECT_EQ(s.targetPath, "D:\\Targets");
    EXPECT_EQ(s.candidatePath, "C:\\Targets\\Candidates");
    EXPECT_EQ(s.targetLogName, "D:\\Targets\\TargetLog.txt");
    EXPECT_EQ(s.nalvoFlagFilename, "C:\\nfs\\flag");
    EXPECT_EQ(s.nextTarget, 1);
    EXPECT_EQ(s.asciiLog, 1);
    EXPECT_EQ(s.excelLog, 1);
    EXPECT_EQ(s.logHeaders, 0);
    EXPECT_EQ(test::TempDir::read(ini), "");  // nothing written back by the readers
    ASSERT_TRUE(s.save(ini));
    // The whole list is compared, so a missing, extra or moved key fails the test.
    // nalvoFlagFilename is not in it: load gives it a default, but save does not write it.
    const std::vector<std::string> expected = {
        "targetPath", "NextTarget", "NextTargetOffset", "SequenceNumber", "candidatePath", "NextCandidate",
        "targetLogName", "nalvoTargetLogName", "nalvoImageFilename", "nalvoTargetName", "ASCIILog", "ExcelLog",
        "LogHeaders", "HiResDateTime", "LogAltitude", "LogFilename", "LogGroundRange", "LogHeading",
        "LogNavigationOffsets", "LogPingNumber", "LogPitch", "LogRemarks", "LogRoll", "LogSlantRange",
        "LogSonarPosition", "LogSpeed", "LogWaterSpeed", "LogLength", "LogWidth", "LogArea", "LogHeight",
        "LogShadowLength", "LogShadowRange", "ChannelOutput", "HullMount", "VARDON", "HeadingSource"};
    EXPECT_EQ(keysOf(test::TempDir::read(ini), "Main"), expected);
}

TEST(MainSettings, ValuesThatDoNotFitGiveTheDefaults) {
    test::TempDir tmp;
    // Each kind of misfit has its own key: text where a number belongs, a switch set to 5, a name
    // of 25 characters and an empty path. The offset and the negative sequence number are unusual
    // but valid, and must be kept.
    const std::string ini = tmp.write("target.ini",
                                      "[Main]\nNextTarget=abc\nASCIILog=5\nnalvoTargetName=ABCDEFGHIJKLMNOPQRSTUVWXY\n"
                                      "NextTargetOffset=010\ntargetPath=\nSequenceNumber=-3\nVARDON=0\n");
    MainSettings s;
    s.load(ini);
    EXPECT_EQ(s.nextTarget, 1);
    EXPECT_EQ(s.asciiLog, 1);
    EXPECT_EQ(s.nalvoTargetName, "Target");
    // "%i" takes a leading 0 as octal, so 010 is 8 and not 10.
    EXPECT_EQ(s.nextTargetOffset, 8);  // settings files keep their "%i" reading
    EXPECT_EQ(s.targetPath, "D:\\Targets");
    EXPECT_EQ(s.sequenceNumber, -3);
    ASSERT_TRUE(s.save(ini));
    MainSettings back;
    back.load(ini);
    // The file held ASCIILog=5; save writes the corrected value in memory, so the bad one does not
    // survive a load and save.
    EXPECT_NE(test::TempDir::read(ini).find("ASCIILog=1"), std::string::npos);
    EXPECT_EQ(back.nalvoTargetName, "Target");
    EXPECT_EQ(test::TempDir::read(ini).find("nalvoFlagFilename"), std::string::npos);
}

TEST(MainSettings, TargetNamesUpToTheLongestATidSets) {
    test::TempDir tmp;
    const struct {
        std::string stored;
        std::string read;
    } cases[] = {
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},    // 20
        {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRSTU"},  // 21: what a TID sentence can set
        {"ABCDEFGHIJKLMNOPQRSTUV", "Target"},                // 22
        {"", "Target"},
    };
    for (const auto& c : cases) {
        const std::string ini = tmp.write("target.ini", "[Main]\nnalvoTargetName=" + c.stored + "\n");
        MainSettings s;
        // Set before the load to tell two outcomes apart: a refused name must give the default
        // "Target", not leave the name the object already had.
        s.nalvoTargetName = "Earlier";
        s.load(ini);
        EXPECT_EQ(s.nalvoTargetName, c.read) << c.stored;
    }
}

TEST(MainPosition, RoundTripAndTheEmptyRectangle) {
    test::TempDir tmp;
    const std::string ini = tmp.file("target.ini");
    MainPosition p;
    // Nothing has been written to this path yet, so the values checked next are the defaults, and
    // these do not count as a rectangle.
    p.load(ini);
    EXPECT_EQ(p.length, 44);
    EXPECT_EQ(p.status, 1);
    EXPECT_FALSE(p.hasRectangle());
    p.left = 10;
    p.top = 20;
    p.right = 810;
    p.bottom = 620;
    p.status = MainPosition::kShowMaximized;
    ASSERT_TRUE(p.save(ini));
    // All the keys are written, including those the test never set, with the four edges last.
    EXPECT_EQ(keysOf(test::TempDir::read(ini), "MainPosition"),
              (std::vector<std::string>{"length", "flags", "status", "maxX", "maxY", "minX", "minY", "left", "top",
                                        "right", "bottom"}));
    // A second object shows that the edges and the status came through the file, and that the
    // stored edges (800 by 600) count as a rectangle again.
    MainPosition back;
    back.load(ini);
    EXPECT_TRUE(back.hasRectangle());
    EXPECT_EQ(back.right, 810);
    EXPECT_EQ(back.status, MainPosition::kShowMaximized);
}

}  // namespace
}  // namespace qv::glimmark
