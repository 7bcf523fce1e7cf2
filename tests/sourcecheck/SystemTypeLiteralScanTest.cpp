// No file outside core/app singles a model out by its number: the compiler refuses a
// SystemType compared with a number, and the scan finds the ways round it. The scan's own
// cases keep the check from silently finding nothing.

#include "tests/sourcecheck/SystemTypeLiteralScan.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::sourcecheck {
namespace {

struct Case {
    const char* what;
    const char* source;
    int line;  // the line reported, 0: none
};

// clang-format off
const Case kOffending[] = {
    {"braced literal", "if (app.systemType.load() == SystemType{62}) survey();", 1},
    {"parenthesised literal", "return type != SystemType(29);", 1},
    {"named conversion of a literal", "if (t == systemTypeFromNumber(18)) yards();", 1},
    {"cast of a literal", "const auto t = static_cast<SystemType>(5);", 1},
    {"number compared", "bool remote(SystemType t) { return systemTypeNumber(t) >= 72; }", 1},
    {"number on the right", "if (62 == systemTypeNumber(app_.systemType.load())) x();", 1},
    {"switch on the number", "switch (systemTypeNumber(type)) {\ncase 0: return 1;\n}", 1},
    {"second line", "run();\nconst SystemType kSurvey = SystemType{ 62 };", 2},
};

const Case kInnocent[] = {
    {"a trait", "if (systemTypeTraits(SystemType{systemType}).surveyEdition) survey();", 0},
    {"two system types", "if (row == app.systemType.load()) same();", 0},
    {"a number read from a file", "app.systemType = SystemType{systemTypeFromNumber(readSystemType(base))};", 0},
    {"a number written to a peer", "f.systemType = systemTypeNumber(s.systemType);", 0},
    {"the default", "SystemType systemType{};", 0},
    {"a function returning one", "std::function<SystemType()> systemType;", 0},
    {"in a comment", "// SystemType{62} is the survey edition\nrun();", 0},
    {"in a string", "log(\"systemTypeNumber(t) == 62\");", 0},
};
// clang-format on

TEST(SystemTypeLiteralScan, FindsTheWaysRoundTheCompiler) {
    for (const Case& c : kOffending) {
        const std::vector<Finding> found = scanSystemTypeLiterals(c.source);
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found.front().line, c.line) << c.what;
    }
}

TEST(SystemTypeLiteralScan, LeavesConversionsAtTheBoundariesAlone) {
    for (const Case& c : kInnocent) {
        const std::vector<Finding> found = scanSystemTypeLiterals(c.source);
        EXPECT_TRUE(found.empty())
            << c.what << ": line " << found.front().line << " " << found.front().reason;
    }
}

TEST(SystemTypeLiteralScan, NoSourceOutsideTheTableMakesASystemTypeFromANumber) {
    const std::vector<FileFinding> found =
        scanTree(QV_SOURCE_DIR,
                 {"platform", "common", "ui", "core", "navigation", "display", "recording", "bathymetry",
                  "alarms", "survey", "mainframe", "pages", "dialogs", "standins", "apps", "engine", "targets"},
                 {"core/app"});
    std::string report;
    for (const FileFinding& f : found)
        report += f.path + ":" + std::to_string(f.finding.line) + ": " + f.finding.reason + ": " +
                  f.finding.text + "\n";
    EXPECT_TRUE(found.empty()) << "ask the system-type table's traits instead:\n" << report;
}

TEST(SystemTypeLiteralScan, TheTreeScanReadsTheSourceTree) {
    // The table itself makes its types from numbers: scanning it proves the walk reaches files.
    const std::vector<FileFinding> found = scanTree(QV_SOURCE_DIR, {"core/app"}, {});
    EXPECT_FALSE(found.empty());
}

}  // namespace
}  // namespace qv::sourcecheck
